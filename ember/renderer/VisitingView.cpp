/*
 * Stores and returns the pointer to the view being visited, without owning it.
 */
#include "ember/renderer/VisitingView.h"

namespace ember {

namespace {

const VisitingView* s_view = nullptr;

} // namespace

const VisitingView* VisitingView::get()
{
    return s_view;
}

void VisitingView::set(const VisitingView* view)
{
    s_view = view;
}

} // namespace ember
