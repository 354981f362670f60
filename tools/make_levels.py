#!/usr/bin/env python3
"""Writes the five levels under assets/levels/ from the piece templates in
assets/levels/pieces/. Each course runs along +Z: platforms with gaps between
them, the start on the first, the finish on the last, the death zone 2 m under
the lowest top. Edit the tables here and run it again: python3 tools/make_levels.py

Gaps stay within what a clean take-off clears. The rig lab's full-charge jump
brings the hips to rest 1.33 m on, but the feet come down about 1.0 m on, and a
take-off with the hips nearer than 0.4 m to the edge loses its footing about
half the time: a gap g leaves a take-off window from 0.4 m to about 1.0 - g m
before its edge. Level 1's gaps are at most 25% of the reach (0.33 m, a window
of 0.3 m or more), the others' at most 27% (0.36 m, 0.2 m or more). A step up
touches the platform before it (gap 0): over a gap the flip meets the step's
face, while a charge of 0.9 s with 0.6 s in the air lands on a step from 0.6
to 0.95 m before it."""
import json, os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "levels")
FULL_CHARGE_M = 1.334
# The courses stand off the world's origin, where other scenes (the rig lab,
# the showcase) put their own ground while the game core holds a level shown.
COURSE_X = 60.0
PIECE = "levels/pieces/{}.json"
REVIVE_IN = 0.4  # m from a platform's near edge to its revive point
# A rotating bar turns near a platform's side: one end at a time sweeps the
# lane (over 3 m of it, every 4 s), where a hub in the lane would leave a
# stretch no hero could stand on.
SWEEP_X = 1.3

# A course is a list of platforms (length m, top y m, gap before it m) and the
# pieces standing on them: (kind, platform index, z from the platform's near
# edge, x). The start stands on platform 0, the finish on the last one.
LEVELS = [
    {
        "name": "Level1",
        "comment": "Short gaps and coins: four platforms, gaps of 0.25 to 0.30 m, a coin over each landing.",
        "platforms": [(3.0, 0, 0), (2.5, 0, 0.25), (2.5, 0, 0.30), (4.0, 0, 0.30)],
        "pieces": [("coin", 1, 0.8, 0), ("coin", 2, 0.8, 0), ("coin", 3, 0.8, 0)],
    },
    {
        "name": "Level2",
        "comment": "Wider gaps, a step up of 0.3 m and revive points from the step on.",
        "platforms": [(3.0, 0, 0), (2.0, 0, 0.35), (2.5, 0.3, 0.0), (4.0, 0.3, 0.35), (2.0, 0.3, 0.35),
                      (4.0, 0.3, 0.35)],
        "pieces": [("coin", 1, 0.8, 0), ("revive_point", 2, 0, 0), ("revive_point", 3, 0, 0),
                   ("coin", 4, 0.8, 0), ("revive_point", 4, 0, 0)],
    },
    {
        "name": "Level3",
        "comment": "A rotating bar turning at the side of a long platform sweeps across its middle; a revive point on each platform.",
        "platforms": [(3.0, 0, 0), (2.0, 0, 0.30), (4.0, 0, 0.35), (6.0, 0, 0.35), (2.0, 0, 0.30), (4.0, 0, 0.35)],
        "pieces": [("coin", 1, 0.8, 0), ("revive_point", 1, 0, 0), ("revive_point", 2, 0, 0),
                   ("rotating_obstacle", 3, 3.0, SWEEP_X), ("revive_point", 3, 0, 0), ("coin", 4, 0.8, 0),
                   ("revive_point", 4, 0, 0)],
    },
    {
        "name": "Level4",
        "comment": "A fire ring to jump through, then a pusher narrowing the lane; a revive point on each platform.",
        "platforms": [(3.0, 0, 0), (2.0, 0, 0.30), (4.0, 0, 0.35), (4.0, 0, 0.35), (2.0, 0.3, 0.0), (4.0, 0.3, 0.35)],
        "pieces": [("coin", 1, 0.8, 0), ("revive_point", 1, 0, 0), ("revive_point", 2, 0, 0),
                   ("fire_ring", 3, 2.0, 0), ("revive_point", 3, 0, 0), ("push_collider", 4, 1.0, 1.05),
                   ("coin", 4, 0.8, 0), ("revive_point", 4, 0, 0)],
    },
    {
        "name": "Level5",
        "comment": "A block shuttling across the lane, then every piece before it: gaps, a step, a revive point, "
                   "the bar, the ring, the pusher.",
        "platforms": [(3.0, 0, 0), (2.0, 0, 0.30), (6.0, 0, 0.35), (4.0, 0, 0.30), (6.0, 0, 0.35),
                      (4.0, 0.3, 0.0), (2.0, 0.3, 0.35), (4.0, 0.3, 0.35)],
        "pieces": [("coin", 1, 0.8, 0), ("revive_point", 1, 0, 0), ("path_mover", 2, 4.5, 0),
                   ("revive_point", 2, 0, 0), ("revive_point", 3, 0, 0), ("rotating_obstacle", 4, 3.0, SWEEP_X),
                   ("revive_point", 4, 0, 0), ("fire_ring", 5, 2.0, 0), ("revive_point", 5, 0, 0),
                   ("push_collider", 6, 1.0, 1.05), ("coin", 6, 0.8, 0), ("revive_point", 6, 0, 0)],
    },
]

GROUPS = {  # kind -> (group object, controller type, list field, path below the piece)
    "coin": ("Coins", "Movra.GameCore.Gameplay.Coins.CoinsController", "coinItems", ""),
    "revive_point": ("RevivePoints", "Movra.GameCore.Gameplay.ReviveLogic.RevivePointsController", "obstacleTriggers", ""),
    "rotating_obstacle": ("Obstacles", "Movra.GameCore.Gameplay.Obstacles.ObstaclesController", "allObstacles", ""),
    "path_mover": ("Obstacles", "Movra.GameCore.Gameplay.Obstacles.ObstaclesController", "allObstacles", ""),
    "fire_ring": ("Obstacles", "Movra.GameCore.Gameplay.Obstacles.ObstaclesController", "allObstacles", "/Ring"),
}
NAMES = {"coin": "Coin", "revive_point": "Revive", "rotating_obstacle": "Spinner", "path_mover": "Mover",
         "fire_ring": "FireRing", "push_collider": "Pusher"}
GROUP_ORDER = ["Coins", "RevivePoints", "Obstacles"]
CONTROLLER_IDS = {"Coins": "coins", "RevivePoints": "revive", "Obstacles": "obstacles"}


def r(v):
    return round(v, 3)


def place(piece, name, pos, scale=None):
    pos = (pos[0] + COURSE_X, pos[1], pos[2])
    node = {"template": {"path": PIECE.format(piece)}, "name": name, "position": [r(p) for p in pos]}
    if scale:
        node["scale"] = [r(s) for s in scale]
    return node


def build(level):
    platforms = level["platforms"]
    assert max(g for _, _, g in platforms) <= (0.25 if level["name"] == "Level1" else 0.27) * FULL_CHARGE_M
    # Platforms touch only at a step up.
    assert all(g > 0 or top > prev for (_, prev, _), (_, top, g) in zip(platforms, platforms[1:]))
    children, spans = [], []
    z = 0.0
    for i, (length, top, gap) in enumerate(platforms):
        near = z + gap if i else -length + 1.0  # the start sits 1 m before the first edge
        spans.append((near, near + length, top))
        centre = near + length / 2
        children.append(place("platform", f"Platform{i}", (0, top, centre), (1, 1, length / 4)))
        if i:
            children.append(place("gap_marker", f"Gap{i}", (0, top, near)))
        z = near + length
    children.insert(1, place("start", "Start", (0, spans[0][2], 0)))

    groups = {}
    counts = {}
    for kind, index, dz, x in level["pieces"]:
        near, far, top = spans[index]
        counts[kind] = counts.get(kind, 0) + 1
        name = f"{NAMES[kind]}{counts[kind]}"
        y = top + (1.0 if kind == "coin" else 0.0)
        node = place(kind, name, (x, y, near + dz))
        if kind == "revive_point":
            # The hero comes back just inside the near edge; the trigger covers the platform.
            node["position"][2] = r(near + REVIVE_IN)
            node["overrides"] = {"": {"BoxCollider": {"center": [0, 1, r((far - near) / 2 - REVIVE_IN)],
                                                      "size": [3, 2, r(far - near)]}}}
        if kind == "push_collider":
            children.append(node)
            continue
        group = GROUPS[kind][0]
        groups.setdefault(group, []).append((kind, name, node))

    # Every course revives: without revive points the hero comes back at the start.
    groups.setdefault("RevivePoints", [])
    components = []
    for group in GROUP_ORDER:
        if group not in groups:
            continue
        kind0 = groups[group][0][0] if groups[group] else "revive_point"
        _, ctype, field, _ = GROUPS[kind0]
        refs = [{"path": f"{group}/{name}{GROUPS[kind][3]}"} for kind, name, _ in groups[group]]
        children.append({"name": group, "components": [
            {"type": ctype, "id": CONTROLLER_IDS[group], "fields": {field: refs}}],
            "children": [node for _, _, node in groups[group]]})
        components.append({"component": CONTROLLER_IDS[group]})

    last_near, last_far, last_top = spans[-1]
    children.append(place("finish", "Finish", (0, last_top, last_near + 1.0)))
    lowest = min(t for _, _, t in spans)
    children.append(place("death_zone", "DeathZone", (0, lowest - 2.0, (spans[0][0] + last_far) / 2)))

    gaps = [g for _, _, g in platforms[1:]]
    return {
        "comment": level["comment"] + f" Widest gap {max(gaps):.2f} m.",
        "name": level["name"],
        "components": [{"type": "Movra.GameCore.Gameplay.CustomLevelView", "fields": {
            "levelComponents": components,
            "deathTrigger": {"path": "DeathZone"}, "finishTrigger": {"path": "Finish"},
            "startPlayerPoint": {"path": "Start/Point"}, "finishPoint": {"path": "Finish/Point"}}}],
        "children": children,
    }


def main():
    for level in LEVELS:
        path = os.path.join(ROOT, level["name"] + ".json")
        with open(path, "w") as f:
            json.dump(build(level), f, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
