#!/usr/bin/env python3
"""Writes ember/ember.h: every public header of the engine, by folder.

Headers that only the engine itself includes are listed in INTERNAL."""
import glob
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["base", "math", "2d", "2d/console", "3d/physics", "3d/navmesh", "renderer", "platform", "platform/image",
           "ui", "network", "audio", "audio/linux"]
INTERNAL = {
    "2d/ActionCreate.h",
    "platform/FrameOwner.h",
    "renderer/RenderHost.h",
    "renderer/VisitingView.h",
    "platform/PropertyListDetail.h",
    "renderer/BuiltinShaders.h",
    "platform/SettingsStore.h",
    "platform/DevicePlatform.h",
    "platform/image/BlockAlpha.h",
    "platform/image/Containers.h",
    "platform/image/ImageSource.h",
    "platform/image/PKM.h",
    "platform/image/TGA.h",
    "platform/image/S3TC.h",
    "platform/image/ATITC.h",
    "platform/image/ETC1.h",
    "platform/image/PVRTC.h",
    "network/HttpConnection.h",
    "network/HttpText.h",
    "network/HttpReplyHeader.h",
}

lines = ["// Umbrella header: every public header of the engine.",
         "// Written by tools/gen_umbrella.py; run it after adding a header.",
         "#pragma once"]
for folder in FOLDERS:
    headers = sorted(glob.glob(os.path.join(ROOT, "ember", folder, "*.h")))
    public = [os.path.relpath(h, os.path.join(ROOT, "ember")) for h in headers]
    public = [h for h in public if h not in INTERNAL]
    if not public:
        continue
    lines += ["", "// " + folder]
    lines += ['#include "ember/%s"' % h for h in public]
with open(os.path.join(ROOT, "ember", "ember.h"), "w") as out:
    out.write("\n".join(lines) + "\n")
