// Reads a BVH file with three.js's BVHLoader and prints the world position of
// every bone (End Sites included, in the file's depth-first order) at every
// frame: a line "bones B frames F", then one line per frame of 3 B numbers.
// Exits non-zero when the loader reports any error.
import { readFileSync } from 'node:fs';
import { BVHLoader } from 'three/examples/jsm/loaders/BVHLoader.js';
import { errors, fail, printPositions } from './print_positions.mjs';

let result;
try {
    result = new BVHLoader().parse(readFileSync(process.argv[2], 'utf8'));
} catch (e) {
    fail('BVHLoader threw: ' + e.message);
}
if (errors.length > 0) fail('BVHLoader reported: ' + errors.join('; '));

const bones = result.skeleton.bones;
const byName = new Map();
for (const bone of bones) if (!byName.has(bone.name)) byName.set(bone.name, bone);
const tracks = result.clip.tracks.map((track) => {
    const dot = track.name.lastIndexOf('.');
    return { bone: byName.get(track.name.slice(0, dot)), property: track.name.slice(dot + 1), track };
});
const frames = tracks.length > 0 ? tracks[0].track.times.length : 0;

printPositions(bones, frames, (i) => {
    for (const { bone, property, track } of tracks) {
        bone[property].fromArray(track.values, i * track.getValueSize());
    }
    bones[0].updateMatrixWorld(true);
});
