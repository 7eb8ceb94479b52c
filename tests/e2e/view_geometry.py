"""Where the editor's free camera shows a world point, and the root path of a
BVH file, for the end-to-end tests of the file commands.

Every load fits the free camera to the figure: with s the figure's height in
frame 0 (E2E_SCENE_SIZE, 60 before any load) and k the scene's unit scale,
the power of ten that brings s between 24 and 240 times k, the eye lies at
radius 3 s + 10 k, elevation 30 and azimuth 0.982793723247329 degrees about
the origin, looking at (0, s / 2, 0), through a 45 degree perspective in the
855 x 715 view placed at (5, 5) in the main window.

  view_geometry.py project X Y Z        -> main window pixel "MX MY"
  view_geometry.py drop MX MY HEIGHT    -> world point under the pixel at that height
  view_geometry.py height FILE          -> the figure's height in frame 0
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


def camera():
    size = float(os.environ.get("E2E_SCENE_SIZE", "60"))
    scale = 10.0 ** math.floor(math.log10(size / 24))
    radius, elevation, azimuth = 3 * size + 10 * scale, 30.0, 0.982793723247329
    eye = [math.cos(elevation * DEG) * math.sin(azimuth * DEG) * radius,
           math.sin(elevation * DEG) * radius,
           math.cos(elevation * DEG) * math.cos(azimuth * DEG) * radius]
    forward = unit(sub([0, size / 2, 0], eye))
    side = unit(cross(forward, [0, 1, 0]))
    up = cross(side, forward)
    return eye, forward, side, up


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


def figure_height(path):
    """max y - min y of every joint and End Site in frame 0, as placed."""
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
            ys.append(matrix[1][3])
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
            ys[-1] = matrix[1][3]
            pos += len(names) + 1
        pos += 1
    return max(ys) - min(ys)


def main(args):
    command = args[0]
    if command == "project":
        print(*project([float(v) for v in args[1:4]]))
    elif command == "drop":
        print(*("%.6f" % v for v in drop(float(args[1]), float(args[2]), float(args[3]))))
    elif command == "height":
        print("%.6f" % figure_height(args[1]))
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
