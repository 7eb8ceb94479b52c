// What the position scripts share: the loader's complaints gathered from
// console.error (from the moment this module is imported), a failure that
// exits non-zero with a message, and the positions printed as a line
// "bones B frames F", then one line per frame of 3 B numbers.
import { Vector3 } from 'three';

export const errors = [];
console.error = (...args) => errors.push(args.join(' '));

export function fail(message) {
    process.stderr.write(message + '\n');
    process.exit(1);
}

// The world position of every object at every frame, after poseFrame(i) has
// posed frame i and brought the world matrices up to date.
export function printPositions(objects, frames, poseFrame) {
    const out = [`bones ${objects.length} frames ${frames}`];
    const p = new Vector3();
    for (let i = 0; i < frames; i++) {
        poseFrame(i);
        const line = [];
        for (const object of objects) {
            p.setFromMatrixPosition(object.matrixWorld);
            line.push(p.x, p.y, p.z);
        }
        out.push(line.join(' '));
    }
    process.stdout.write(out.join('\n') + '\n');
}
