// The nodes under a page that show words, found by walking its tree: what a
// test checks lies in the window, whatever draws the page's lists.
#pragma once

#include <vector>

#include "ember/2d/Node.h"
#include "game/ui/BattleText.h"

inline std::vector<const ember::Node*> wordsUnder(ember::Node* root)
{
    std::vector<const ember::Node*> words;
    std::vector<ember::Node*> pending(root->getChildren().begin(), root->getChildren().end());
    while (!pending.empty()) {
        ember::Node* node = pending.back();
        pending.pop_back();
        if (!labelText(node).empty()) words.push_back(node);
        for (ember::Node* child : node->getChildren()) pending.push_back(child);
    }
    return words;
}
