"""Checks on the root paths of BVH files saved after path edits, read by
three.js's BVHLoader (tests/interop/joint_positions.mjs under Node.js): the
root bone's world position at every frame, the figure's height H from the
bones of frame 0. Each check exits 0 when it holds, else 1 with the reason.

  saved_paths.py moved BEFORE AFTER DX DZ
      every frame moved by (DX, 0, DZ) within 2 % of H, all by one step
  saved_paths.py turned BEFORE AFTER
      the motion turned rigidly about a vertical axis: heights and the
      horizontal distances between frames kept, and it did turn
  saved_paths.py followed BEFORE AFTER DX DZ FRAME...
      each FRAME moved a good part of (DX, 0, DZ) its way; the start stayed
  saved_paths.py along REFERENCE AFTER
      every frame of the reference lies within 1 % of H of the path AFTER
      runs (which may reach further along the curve), yet the frames are
      laid anew; the start stayed within 1 % of H
  saved_paths.py reshaped REFERENCE AFTER
      the start stayed and the path changed by more than 1 % of H somewhere
  saved_paths.py route AFTER AX AZ BX BZ
      the root's translation (its position less its OFFSET) runs along the straight line from (AX, AZ) to (BX, BZ) within
      1 % of H, from its start to its last sixth (the plain re-lay spreads
      the frames over the segments as a load does, which may leave the last
      ones short of the end)
"""
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
READER = os.path.join(HERE, '..', 'interop', 'joint_positions.mjs')


def read(path):
    out = subprocess.run(['node', READER, path], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit('BVHLoader could not read %s: %s' % (path, out.stderr.strip()))
    lines = out.stdout.split('\n')
    bones = int(lines[0].split()[1])
    frames = []
    for line in lines[1:]:
        values = [float(v) for v in line.split()]
        if values:
            frames.append([values[3 * b:3 * b + 3] for b in range(bones)])
    return frames


def height(frames):
    ys = [p[1] for p in frames[0]]
    return max(ys) - min(ys)


def roots(frames):
    return [f[0] for f in frames]


def dist(a, b):
    return math.sqrt(sum((a[i] - b[i]) ** 2 for i in range(3)))


def flat(a, b):
    return math.hypot(a[0] - b[0], a[2] - b[2])


def to_segment(p, a, b, horizontal=False):
    axes = (0, 2) if horizontal else (0, 1, 2)
    d = [b[i] - a[i] for i in range(3)]
    dd = sum(d[i] * d[i] for i in axes)
    t = 0 if dd == 0 else max(0, min(1, sum((p[i] - a[i]) * d[i] for i in axes) / dd))
    q = [a[i] + t * d[i] for i in range(3)]
    return flat(p, q) if horizontal else dist(p, q)


def pair(before_path, after_path):
    before, after = read(before_path), read(after_path)
    if len(before) != len(after):
        sys.exit('%d frames saved, %d before' % (len(after), len(before)))
    return roots(before), roots(after), height(before)


def start_stayed(before, after, h, share=1e-3):
    if dist(before[0], after[0]) > share * h:
        sys.exit('the first frame moved by %g' % dist(before[0], after[0]))


def moved(args):
    before, after, h = pair(args[0], args[1])
    step = [float(args[2]), 0.0, float(args[3])]
    first = [after[0][i] - before[0][i] for i in range(3)]
    if dist(first, step) > 0.02 * h:
        sys.exit('moved by %s, the drag asked %s' % (first, step))
    for k, (b, a) in enumerate(zip(before, after)):
        if dist([a[i] - b[i] for i in range(3)], first) > 1e-3 * h:
            sys.exit('frame %d moved otherwise than frame 0' % k)


def turned(args):
    before, after, h = pair(args[0], args[1])
    picks = range(0, len(before), max(1, len(before) // 40))
    for j in picks:
        if abs(after[j][1] - before[j][1]) > 1e-3 * h:
            sys.exit('frame %d changed its height' % j)
        for k in picks:
            if abs(flat(after[j], after[k]) - flat(before[j], before[k])) > 1e-3 * h:
                sys.exit('frames %d and %d are not as far apart as before' % (j, k))
    if max(flat(b, a) for b, a in zip(before, after)) < 0.05 * h:
        sys.exit('the path did not turn')


def followed(args):
    before, after, h = pair(args[0], args[1])
    drag = [float(args[2]), 0.0, float(args[3])]
    length = math.hypot(drag[0], drag[2])
    for frame in (int(f) for f in args[4:]):
        d = [after[frame][i] - before[frame][i] for i in range(3)]
        along = (d[0] * drag[0] + d[2] * drag[2]) / length
        if along < 0.3 * length:
            sys.exit('frame %d moved %g along the drag of %g' % (frame, along, length))
    start_stayed(before, after, h)


def along(args):
    reference, after, h = pair(args[0], args[1])
    for k, p in enumerate(reference):
        off = min(to_segment(p, after[i], after[i + 1]) for i in range(len(after) - 1))
        if off > 0.01 * h:
            sys.exit('frame %d of the reference lies %g off the new path (H %g)' % (k, off, h))
    if max(dist(a, b) for a, b in zip(reference, after)) < 1e-4 * h:
        sys.exit('the frames were not laid anew')
    start_stayed(reference, after, h, 0.01)


def reshaped(args):
    reference, after, h = pair(args[0], args[1])
    start_stayed(reference, after, h)
    if max(dist(a, b) for a, b in zip(reference, after)) < 0.01 * h:
        sys.exit('the path did not change')


def root_offset(path):
    with open(path) as f:
        for line in f:
            words = line.split()
            if words and words[0] == 'OFFSET':
                return [float(w) for w in words[1:4]]
    sys.exit('no OFFSET in %s' % path)


def route(args):
    frames = read(args[0])
    offset = root_offset(args[0])
    h = height(frames)
    path = [[p[i] - offset[i] for i in range(3)] for p in roots(frames)]
    a = [float(args[1]), 0.0, float(args[2])]
    b = [float(args[3]), 0.0, float(args[4])]
    if flat(path[0], a) > 0.01 * h or flat(path[-1], b) > flat(a, b) / 6:
        sys.exit('the path runs from %s to %s, the route from %s to %s' % (path[0], path[-1], a, b))
    for k, p in enumerate(path):
        if to_segment(p, a, b, horizontal=True) > 0.01 * h:
            sys.exit('frame %d lies off the route' % k)


if __name__ == '__main__':
    checks = {'moved': moved, 'turned': turned, 'followed': followed, 'along': along, 'reshaped': reshaped,
              'route': route}
    checks[sys.argv[1]](sys.argv[2:])
