// Reads a binary glTF file with three.js's GLTFLoader, plays its first
// animation with an AnimationMixer and prints the world position of every
// node that carries no mesh (the joints and End Sites, in the file's node
// order) at every key time: a line "bones B frames F", then one line per
// frame of 3 B numbers. Exits non-zero when the loader reports any error.
import { readFileSync } from 'node:fs';
import { AnimationMixer, LoopOnce } from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { errors, fail, printPositions } from './print_positions.mjs';

const bytes = readFileSync(process.argv[2]);
const data = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
const gltf = await new Promise((resolve, reject) => new GLTFLoader().parse(data, '', resolve, reject)).catch((e) =>
    fail('GLTFLoader failed: ' + (e && e.message ? e.message : e)));
if (errors.length > 0) fail('GLTFLoader reported: ' + errors.join('; '));

const json = gltf.parser.json;
const indices = json.nodes.map((node, i) => i).filter((i) => json.nodes[i].mesh === undefined);
const objects = await Promise.all(indices.map((i) => gltf.parser.getDependency('node', i)));
// The objects the scene holds for those nodes (the parser hands out the ones it placed there).
const placed = new Map();
gltf.scene.traverse((object) => {
    const association = gltf.parser.associations.get(object);
    if (association && association.nodes !== undefined) placed.set(association.nodes, object);
});
const nodes = indices.map((i, k) => placed.get(i) || objects[k]);

const clip = gltf.animations[0];
const times = clip ? clip.tracks[0].times : [];
const mixer = new AnimationMixer(gltf.scene);
if (clip) {
    // Played once and held at its end, so that the last key time shows the last frame.
    const action = mixer.clipAction(clip).setLoop(LoopOnce, 1);
    action.clampWhenFinished = true;
    action.play();
}

printPositions(nodes, times.length, (i) => {
    mixer.setTime(times[i]);
    gltf.scene.updateMatrixWorld(true);
});
