#!/usr/bin/env python3
"""Turns the raw results of run.sh into one Markdown table.

  report.py RESULTS_DIR --callgrind-frames F [--title T] [--note=TEXT ...]

RESULTS_DIR holds timing.tsv (run, program, JSON line), draws.tsv (program,
JSON line) and callgrind/PROGRAM-N-SIZE-VARIANT.out.1 (the measured frames
only). Ratios are to SDL2: for times, within the same interleaved run, then
the median over runs.
"""
import argparse
import collections
import json
import os
import re
import statistics
import sys

REFERENCE = "sdl2"
# Pumping events and presenting take some 25k Ir per frame in Xlib and xcb;
# far more means a polling loop ran while the X server was busy, which makes
# the count depend on timing.
X_POLLING_LIMIT = 200_000


def is_mesa_driver(obj):
    """Mesa's software GL: the driver, LLVM, Mesa's own GLX/EGL and dispatch,
    and code made at run time (shaders and dispatch stubs: no object file,
    which callgrind names ???). The vendor-neutral libGL/libGLX/libEGL and
    libGLdispatch count as the program's side: they are its door to GL."""
    base = os.path.basename(obj.strip())
    return (base in ("???", "") or "/dri/" in obj
            or base.startswith(("libLLVM", "libgallium", "libglapi", "libGLX_mesa", "libEGL_mesa")))


def costs_by_object(path):
    """From one callgrind dump: instructions (Ir) spent in each object's own
    code, the inclusive Ir of calls from one object into another, and each
    function's own Ir. A cost line counts for the current ob= and fn=, except
    the line after calls=, which is that call's inclusive cost. Reads
    compressed names too."""
    names = {"ob": {}, "fn": {}}
    self_cost = collections.Counter()
    call_cost = collections.Counter()  # (caller object, callee object) -> Ir
    function_cost = collections.Counter()
    obj = "???"
    function = "???"
    callee = None
    in_call = False
    pattern = re.compile(r"(c?ob|fn)=(\(\d+\))?\s*(.*)")

    def resolve(kind, ident, name):
        if ident and name:
            names[kind][ident] = name
        return names[kind].get(ident, name) if ident else name

    with open(path, errors="replace") as f:
        for line in f:
            first = line[:1]
            if first.isdigit() or first in "+-*":
                parts = line.split()
                ir = int(parts[1]) if len(parts) >= 2 else 0
                if in_call:
                    call_cost[(obj, callee or obj)] += ir
                    in_call = False
                    callee = None
                else:
                    self_cost[obj] += ir
                    function_cost[function] += ir
            elif line.startswith(("ob=", "cob=", "fn=")):
                m = pattern.match(line.rstrip("\n"))
                kind = "fn" if m.group(1) == "fn" else "ob"
                resolved = resolve(kind, m.group(2), m.group(3))
                if m.group(1) == "ob":
                    obj = resolved
                elif m.group(1) == "cob":
                    callee = resolved
                else:
                    function = resolved
            elif line.startswith("calls="):
                in_call = True
    return self_cost, call_cost, function_cost


def engine_cost(program, self_cost, function_cost):
    """The library's own instructions, without the program around it or the
    system libraries it calls: libSDL2's code for SDL2, libsfml-*'s for SFML,
    the ember:: functions for ours (linked into the program)."""
    if program.startswith("ember"):
        return sum(v for fn, v in function_cost.items() if fn.startswith("ember::"))
    prefix = "libSDL2" if program.startswith("sdl2") else "libsfml" if program.startswith("sfml") else None
    if prefix is None:
        return None
    return sum(v for obj, v in self_cost.items() if os.path.basename(obj).startswith(prefix))


def outside_mesa(self_cost, call_cost):
    """Ir outside Mesa's driver: what other objects spent, less what they spent
    on the driver's behalf (libc's memcpy in a flush, X calls in a present)."""
    own = sum(v for obj, v in self_cost.items() if not is_mesa_driver(obj))
    for (caller, callee), v in call_cost.items():
        if is_mesa_driver(caller) and not is_mesa_driver(callee):
            own -= v
    return max(own, 0)


def x_client_cost(self_cost):
    return sum(v for obj, v in self_cost.items() if os.path.basename(obj).startswith(("libX11", "libxcb")))


def load_json_lines(path, leading):
    """Rows of (leading fields..., parsed JSON) from a TSV; bad lines skipped."""
    rows = []
    if not os.path.exists(path):
        return rows
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != leading + 1:
                continue
            try:
                rows.append((*parts[:leading], json.loads(parts[leading])))
            except json.JSONDecodeError:
                continue
    return rows


def key_of(result):
    return (int(result["n"]), int(result["size"]), result["variant"])


def si(value):
    if value is None:
        return "–"
    for scale, unit in ((1e9, " G"), (1e6, " M"), (1e3, " k")):
        if value >= scale:
            return f"{value / scale:.3g}{unit}"
    return f"{value:.3g}"


def num(value, digits=2):
    return "–" if value is None else f"{value:.{digits}f}"


def ratio(value):
    return "–" if value is None else f"{value:.2f}×"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("results")
    ap.add_argument("--callgrind-frames", type=int, default=1)
    ap.add_argument("--title", default="Sprites")
    ap.add_argument("--note", action="append", default=[])
    args = ap.parse_args()

    # times[key][program] -> list of (run, median, p95)
    times = collections.defaultdict(lambda: collections.defaultdict(list))
    for run, program, result in load_json_lines(os.path.join(args.results, "timing.tsv"), 2):
        times[key_of(result)][program].append((run, result["median_ms"], result["p95_ms"]))

    draws = {}
    for program, result in load_json_lines(os.path.join(args.results, "draws.tsv"), 1):
        draws[(key_of(result), program)] = result.get("draw_calls_per_frame")

    # instructions[(key, program)] -> (whole, outside Mesa) per frame
    instructions = {}
    # Cases whose measured frames still compiled shaders: warm-up too short.
    shader_compiles = set()
    # Cases where the X client libraries spun, polling a busy X server.
    x_polling = set()
    cg_dir = os.path.join(args.results, "callgrind")
    if os.path.isdir(cg_dir):
        for file in sorted(os.listdir(cg_dir)):
            m = re.fullmatch(r"(.+)-(\d+)-(\d+)-(\w+)\.out\.1", file)
            if not m:
                continue
            cost, calls, functions = costs_by_object(os.path.join(cg_dir, file))
            whole = sum(cost.values())
            frames = max(1, args.callgrind_frames)
            key = ((int(m.group(2)), int(m.group(3)), m.group(4)), m.group(1))
            engine = engine_cost(m.group(1), cost, functions)
            sprite_frames = frames * max(1, int(m.group(2)))
            instructions[key] = (whole / frames, outside_mesa(cost, calls) / frames,
                                 None if engine is None else engine / sprite_frames)
            compiling = sum(v for obj, v in cost.items() if os.path.basename(obj).startswith("libLLVM"))
            if whole and compiling > 0.01 * whole:
                shader_compiles.add(key)
            if x_client_cost(cost) / frames > X_POLLING_LIMIT:
                x_polling.add(key)

    keys = sorted(set(times) | {k for k, _ in draws} | {k for k, _ in instructions},
                  key=lambda k: (k[0], k[1], ["single", "multi", "atlas"].index(k[2]) if k[2] in ("single", "multi", "atlas") else 9))
    programs = {p for per in times.values() for p in per} | {p for _, p in list(draws) + list(instructions)}
    programs = sorted(programs, key=lambda p: (p != REFERENCE, p))

    print(f"### {args.title}\n")
    print("| N | size | variant | program | median ms | p95 ms | median ×SDL2 | p95 ×SDL2 "
          "| Ir/frame | ×SDL2 | Ir/frame outside Mesa | ×SDL2 | engine Ir/sprite | ×SDL2 | draw calls/frame |")
    print("|---:|---:|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for key in keys:
        ref_runs = {run: (med, p95) for run, med, p95 in times[key].get(REFERENCE, [])}
        ref_ir = instructions.get((key, REFERENCE))
        for program in programs:
            runs = times[key].get(program, [])
            med = statistics.median([r[1] for r in runs]) if runs else None
            p95 = statistics.median([r[2] for r in runs]) if runs else None
            med_ratios = [r[1] / ref_runs[r[0]][0] for r in runs if r[0] in ref_runs and ref_runs[r[0]][0] > 0]
            p95_ratios = [r[2] / ref_runs[r[0]][1] for r in runs if r[0] in ref_runs and ref_runs[r[0]][1] > 0]
            ir = instructions.get((key, program))
            whole_ratio = ir[0] / ref_ir[0] if ir and ref_ir and ref_ir[0] else None
            own_ratio = ir[1] / ref_ir[1] if ir and ref_ir and ref_ir[1] else None
            engine = ir[2] if ir else None
            engine_ratio = engine / ref_ir[2] if engine is not None and ref_ir and ref_ir[2] else None
            calls = draws.get((key, program))
            if not runs and ir is None and calls is None:
                continue
            print(f"| {key[0]} | {key[1]} | {key[2]} | {program} | {num(med)} | {num(p95)} "
                  f"| {ratio(statistics.median(med_ratios)) if med_ratios else '–'} "
                  f"| {ratio(statistics.median(p95_ratios)) if p95_ratios else '–'} "
                  f"| {si(ir[0]) if ir else '–'}{'*' if (key, program) in shader_compiles else ''} | {ratio(whole_ratio)} "
                  f"| {si(ir[1]) if ir else '–'}{'†' if (key, program) in x_polling else ''} | {ratio(own_ratio)} "
                  f"| {num(engine, 0)} | {ratio(engine_ratio)} "
                  f"| {num(calls, 1) if calls is not None else '–'} |")
    if shader_compiles:
        print("\n\\* Over 1% of these instructions were LLVM compiling shaders: callgrind's warm-up was too short.")
    if x_polling:
        print("\n† Xlib/xcb polled a busy X server in these frames, so the count depends on timing; "
              "run.sh --jobs 1 avoids most of it.")
    for note in args.note:
        print(f"\n{note}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
