// writeLongClip(): a long generated clip of a 31-joint skeleton for the benchmarks of the scene view.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace kestrune {

// frames frames of a root and five chains of six joints (about 79 MB at
// 100,000 frames), the root wandering along a slow curve.
inline void writeLongClip(const std::string& path, int frames) {
    constexpr int kChains = 5;
    constexpr int kChainLength = 6;  // 1 + 5 x 6 = 31 joints
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fputs("HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\n"
               "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n", out);
    for (int c = 0; c < kChains; ++c) {
        for (int j = 0; j < kChainLength; ++j)
            std::fprintf(out, "JOINT C%dJ%d\n{\nOFFSET %d 4 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n",
                         c, j, c - 2);
        std::fputs("End Site\n{\nOFFSET 0 2 0\n}\n", out);
        for (int j = 0; j < kChainLength; ++j) std::fputs("}\n", out);
    }
    std::fprintf(out, "}\nMOTION\nFrames: %d\nFrame Time: 0.0083333\n", frames);
    for (int f = 0; f < frames; ++f) {
        std::fprintf(out, "%.4f 90.0000 %.4f", 300 * std::sin(f / 9000.0), 0.05 * f);
        for (int v = 0; v < 3 + 3 * kChains * kChainLength; ++v)
            std::fprintf(out, " %.4f", 20 * std::sin(0.001 * f * (v + 1) + v));
        std::fputc('\n', out);
    }
    std::fclose(out);
}

}  // namespace kestrune
