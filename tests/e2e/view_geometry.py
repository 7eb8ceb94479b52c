"""Where the editor's free camera shows a world point, and the root path of a
BVH file, for the end-to-end tests of the file commands.

Before any load the free camera's eye lies at radius 190, elevation 30 and
azimuth 0.982793723247329 degrees about the origin, looking at (0, 30, 0).
Every load fits it to the clip (E2E_CLIP, the file loaded last): the box of
the root's translation over every frame, grown to hold the first pose's
joints about its root carried along it, is seen from the side across which it spreads least (from +z
when it spreads more along x, else from +x), raised 30 degrees, looking at
its centre from the distance at which every corner of the box lies within
nine tenths of the view's half-width and half-height. All through a 45 degree
perspective in the 855 x 715 view placed at (5, 5) in the main window.

  view_geometry.py project X Y Z        -> main window pixel "MX MY"
  view_geometry.py drop MX MY HEIGHT    -> world point under the pixel at that height
  view_geometry.py roots FILE FRAME...  -> the root translation of those frames
  view_geometry.py dragged BEFORE AFTER FRAME DX DZ
      checks that AFTER's root path moved like a drag of the control point
      sampled at FRAME by (DX, 0, DZ): the largest move lies near that frame,
      points the same way and is a good part of the drag, the ends stay put
"""
import math
import os
import sys

VIEW_X, VIEW_Y, VIEW_W, VIEW_H = 5, 5, 855, 715
DEG = 0.01745329251994


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def dot(a, b):
    return sum(a[i] * b[i] for i in range(3))


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def unit(a):
    n = math.sqrt(dot(a, a))
    return [c / n for c in a]


def look_from(centre, radius, elevation, azimuth, pivot):
    eye = [pivot[0] + math.cos(elevation * DEG) * math.sin(azimuth * DEG) * radius,
           pivot[1] + math.sin(elevation * DEG) * radius,
           pivot[2] + math.cos(elevation * DEG) * math.cos(azimuth * DEG) * radius]
    forward = unit(sub(centre, eye))
    side = unit(cross(forward, [0, 1, 0]))
    up = cross(side, forward)
    return eye, forward, side, up


def reach_box(path):
    """The root's translations over the clip (where the path's points lie),
    and that box grown by frame 0's joints about the root."""
    roots = root_path(path)
    joints = joint_positions(path)
    path_low = [min(r[i] for r in roots) for i in range(3)]
    path_high = [max(r[i] for r in roots) for i in range(3)]
    low = [min(path_low[i], path_low[i] + min(j[i] for j in joints) - roots[0][i]) for i in range(3)]
    high = [max(path_high[i], path_high[i] + max(j[i] for j in joints) - roots[0][i]) for i in range(3)]
    return low, high


def fitted_distance(low, high, elevation, azimuth):
    centre = [(low[i] + high[i]) / 2 for i in range(3)]
    back = [math.cos(elevation * DEG) * math.sin(azimuth * DEG), math.sin(elevation * DEG),
            math.cos(elevation * DEG) * math.cos(azimuth * DEG)]
    side = unit(cross([-b for b in back], [0, 1, 0]))
    up = cross(side, [-b for b in back])
    tan_y = math.tan(math.radians(22.5)) * 0.9
    tan_x = tan_y * VIEW_W / VIEW_H
    distance = 0
    for corner in range(8):
        p = [high[i] if corner >> i & 1 else low[i] for i in range(3)]
        q = sub(p, centre)
        distance = max(distance, dot(q, back) + abs(dot(q, side)) / tan_x,
                       dot(q, back) + abs(dot(q, up)) / tan_y)
    return distance


def camera():
    clip = os.environ.get("E2E_CLIP")
    if not clip:
        return look_from([0, 30, 0], 190, 30.0, 0.982793723247329, [0, 0, 0])
    low, high = reach_box(clip)
    centre = [(low[i] + high[i]) / 2 for i in range(3)]
    azimuth = 0.0 if high[0] - low[0] >= high[2] - low[2] else 90.0
    return look_from(centre, fitted_distance(low, high, 30.0, azimuth), 30.0, azimuth, centre)


FOCAL = 1 / math.tan(math.radians(22.5))
ASPECT = VIEW_W / VIEW_H


def project(p):
    eye, forward, side, up = camera()
    rel = sub(p, eye)
    depth = dot(forward, rel)
    x_ndc = FOCAL / ASPECT * dot(side, rel) / depth
    y_ndc = FOCAL * dot(up, rel) / depth
    wx = (x_ndc + 1) / 2 * VIEW_W
    wy = (y_ndc + 1) / 2 * VIEW_H
    return round(wx) + VIEW_X, round(VIEW_H - wy) + VIEW_Y


def drop(mx, my, height):
    eye, forward, side, up = camera()
    ex, ey = mx - VIEW_X, my - VIEW_Y
    x_ndc = 2 * ex / VIEW_W - 1
    y_ndc = 2 * (VIEW_H - ey - 1) / VIEW_H - 1
    direction = [side[i] * x_ndc * ASPECT / FOCAL + up[i] * y_ndc / FOCAL + forward[i]
                 for i in range(3)]
    t = (height - eye[1]) / direction[1]
    return [eye[i] + direction[i] * t for i in range(3)]


def root_path(path):
    frames = []
    with open(path) as f:
        in_data = False
        for line in f:
            if in_data:
                values = line.split()
                if values:
                    frames.append([float(v) for v in values[:3]])
            elif line.strip().upper().startswith("FRAME TIME"):
                in_data = True
    return frames


def matmul(a, b):
    return [[sum(a[r][i] * b[i][c] for i in range(4)) for c in range(4)] for r in range(4)]


def translation(v):
    return [[1, 0, 0, v[0]], [0, 1, 0, v[1]], [0, 0, 1, v[2]], [0, 0, 0, 1]]


def rotation(axis, degrees):
    c, s_ = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    i, j = {"X": (1, 2), "Y": (2, 0), "Z": (0, 1)}[axis]
    m = translation([0, 0, 0])
    m[i][i], m[i][j], m[j][i], m[j][j] = c, -s_, s_, c
    return m


def joint_positions(path):
    """Every joint and End Site in frame 0, as placed."""
    tokens = open(path).read().split()
    values = [float(v) for v in tokens[tokens.index("Time:") + 2:]]
    ys, stack, pos, at = [], [], 0, 0
    matrix = translation([0, 0, 0])
    while tokens[pos] != "MOTION":
        word = tokens[pos]
        if word == "{":
            stack.append(matrix)
        elif word == "}":
            matrix = stack.pop() if len(stack) > 1 else matrix
            if len(stack) == 1 and tokens[pos + 1] == "MOTION":
                break
        elif word == "OFFSET":
            offset = [float(v) for v in tokens[pos + 1:pos + 4]]
            matrix = matmul(stack[-1], translation(offset))
            ys.append([matrix[r][3] for r in range(3)])
            pos += 3
        elif word == "CHANNELS":
            names = tokens[pos + 2:pos + 2 + int(tokens[pos + 1])]
            for name in names:
                value = values[at]
                at += 1
                if name.endswith("position"):
                    move = [0, 0, 0]
                    move["XYZ".index(name[0])] = value
                    matrix = matmul(translation(move), matrix)
                else:
                    matrix = matmul(matrix, rotation(name[0], value))
            ys[-1] = [matrix[r][3] for r in range(3)]
            pos += len(names) + 1
        pos += 1
    return ys


def main(args):
    command = args[0]
    if command == "project":
        print(*project([float(v) for v in args[1:4]]))
    elif command == "drop":
        print(*("%.6f" % v for v in drop(float(args[1]), float(args[2]), float(args[3]))))
    elif command == "roots":
        path = root_path(args[1])
        for frame in args[2:]:
            print(*path[int(frame)])
    elif command == "dragged":
        check_dragged(root_path(args[1]), root_path(args[2]), int(args[3]),
                      [float(args[4]), 0.0, float(args[5])])


def check_dragged(before, after, frame, drag):
    if len(before) != len(after) or not before:
        sys.exit("frame counts differ: %d and %d" % (len(before), len(after)))
    moves = [sub(a, b) for b, a in zip(before, after)]
    lengths = [math.sqrt(dot(m, m)) for m in moves]
    k = max(range(len(moves)), key=lambda i: lengths[i])
    drag_length = math.sqrt(dot(drag, drag))
    along = dot(moves[k], drag) / (lengths[k] * drag_length) if lengths[k] else 0
    print("largest move %.3f at frame %d (drag %.3f at frame %d), cosine %.3f, "
          "ends moved %.6f and %.6f" % (lengths[k], k, drag_length, frame, along,
                                        lengths[0], lengths[-1]))
    spacing = len(before) // 9
    ok = (abs(k - frame) <= 2 * spacing and 0.3 * drag_length <= lengths[k] <= drag_length
          and along > 0.9 and lengths[0] < 1e-3 and lengths[-1] < 1e-3)
    sys.exit(0 if ok else "the saved root path did not follow the drag")


if __name__ == "__main__":
    main(sys.argv[1:])
