#pragma once
// Seeded, platform-independent random numbers (splitmix64).
#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed) { state_ = seed * 0x9E3779B97F4A7C15ull + 0x1234567ull; }
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [min, max); min when the range is empty.
    int range(int min, int max) {
        if (max <= min) return min;
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
        return static_cast<int>(min + static_cast<int64_t>(next() % span));
    }
    // [min, max], both ends reachable.
    float range(float min, float max) { return min + (max - min) * value(); }
    // [0, 1]
    float value() { return static_cast<float>(next() >> 40) / static_cast<float>((1ull << 24) - 1); }

private:
    uint64_t state_ = 0;
};

} // namespace eng
