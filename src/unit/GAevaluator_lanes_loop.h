// The level loop of GAevaluator_lanes.h, for a vector instruction set that
// the including source describes as `Isa`: its lane count WIDTH, its
// vector types, lookups of 32-entry (skill line) and 16-entry (stat)
// tables by lane, and whether any lane of a mask is set.  Everything here has internal linkage and is
// included only by the sources built for one set each, so that no code
// compiled for a wider set is ever shared with, or chosen by the linker
// for, the rest of the program.
//
// Per level and plan, as the scalar loop: the level's points, the skill
// line's gains, then the raises of the level's stat while the points last.
// The raises are bought run by run: within a cost run (2500 positions of
// the capped value plus the level's offset) every raise costs the same,
// so the raises there are the points divided by the cost, up to the raises
// left in the run; when they use the run up and the points still buy the
// dearer next raise, the next run follows.  A plan whose points or value
// reach 2^20 (states no real build has: wrapped sums, millions of points)
// or whose cost leaves 1..1023 buys its raises one by one, as the rules
// state them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "unit/GAevaluator_lanes.h"

namespace {

using namespace varnel_unit;

constexpr int CHECKPOINT_EVERY = 4;  // CHECKPOINT_LEVELS, the search traces' step
constexpr uint32_t HUNDREDTHS = 100;
constexpr uint32_t CAPPED = 25500;
constexpr uint32_t RUN = 2500;
constexpr uint32_t SMALL = 1u << 20;
constexpr int32_t COST_LIMIT = 1024;
constexpr int STATS = 7;
constexpr int FIELDS = STATS + 3;  // the stats, HP, MP, points
// A state row as the lanes store it: the stat lanes, HP, MP and points,
// padded to a power of two; the row is stored up to the raises.
constexpr int ROW_FIELDS = 16;
constexpr std::size_t STORED_BYTES = offsetof(LevelState, raises);
static_assert(offsetof(LevelState, hp) == sizeof(uint32_t) * STAT_LANES &&
                  offsetof(LevelState, mp) == sizeof(uint32_t) * (STAT_LANES + 1) &&
                  offsetof(LevelState, point) == sizeof(uint32_t) * (STAT_LANES + 2) &&
                  STORED_BYTES == sizeof(uint32_t) * (STAT_LANES + 3),
              "a row is the stat lanes, HP, MP and points, one word each");

// Divisions by 2500 and by 100 of the positions and distances that occur
// (positions up to 25500 + 5100): a multiplication and a shift.
constexpr uint32_t BY_RUN = 26844;
constexpr int BY_RUN_SHIFT = 26;
constexpr uint32_t BY_HUNDRED = 5243;
constexpr int BY_HUNDRED_SHIFT = 19;
constexpr uint32_t POSITION_MAX = CAPPED + 5100;
constexpr uint32_t DISTANCE_MAX = RUN + 2 * HUNDREDTHS;

constexpr bool divisions_exact()
{
    for (uint32_t x = 0; x <= POSITION_MAX; x++) {
        if ((x * BY_RUN) >> BY_RUN_SHIFT != x / RUN)
            return false;
    }
    for (uint32_t x = 0; x <= DISTANCE_MAX; x++) {
        if ((x * BY_HUNDRED) >> BY_HUNDRED_SHIFT != x / HUNDREDTHS)
            return false;
    }
    return true;
}
static_assert(divisions_exact(), "the multiplications divide exactly");

// One raise at a time: the base cost (min(v, 25500) + 100 (L / 5)) / 2500
// plus the extra cost, while the points pay for it.
void raise_one_by_one(int level, int32_t extra, uint32_t& value, int32_t& point, uint32_t& raises)
{
    for (;;) {
        const uint32_t capped = value < CAPPED ? value : CAPPED;
        const int32_t cost = int32_t((capped + uint32_t(level / 5) * HUNDREDTHS) / RUN) + extra;
        if (point < cost)
            return;
        point = int32_t(uint32_t(point) - uint32_t(cost));
        value += HUNDREDTHS;
        raises++;
    }
}

template <class Isa>
struct Lanes {
    static constexpr int W = Isa::WIDTH;  // plans of a group
    using I = typename Isa::I;  // W signed 32-bit lanes
    using U = typename Isa::U;  // W unsigned
    using F = typename Isa::F;  // W floats
    using B = typename Isa::B;  // W bytes

    static U all(uint32_t x) { return U{} + x; }
    static I all(int32_t x) { return I{} + x; }
    static U umin(U a, U b) { return a < b ? a : b; }

    // The plans' states, one field per vector.
    struct State {
        U stat[STATS];
        U hp;
        U mp;
        U point;
    };

    alignas(64) uint8_t slot[LANE_LEVELS][W];  // packed elements by planned level and lane
    alignas(64) uint32_t start[FIELDS][W];     // the states resumed from
    alignas(64) uint32_t out[W][ROW_FIELDS];   // each lane's row to store
    int checkpoint[W];
    int lowest = 0;

    // Lanes past `count` repeat the first plan: they compute what it
    // computes and store nothing.
    Lanes(const LanePlan* plans, int count, int first, int last)
    {
        const int levels = last - first + 1;
        lowest = plans[0].checkpoint;
        for (int lane = 0; lane < W; lane++) {
            const LanePlan& plan = plans[lane < count ? lane : 0];
            checkpoint[lane] = plan.checkpoint;
            lowest = plan.checkpoint < lowest ? plan.checkpoint : lowest;
            const LevelState& from = plan.rows[plan.checkpoint];
            for (int s = 0; s < STATS; s++)
                start[s][lane] = uint32_t(from.stat[s]);
            start[STATS][lane] = uint32_t(from.hp);
            start[STATS + 1][lane] = uint32_t(from.mp);
            start[STATS + 2][lane] = uint32_t(from.point);
        }
        int k = lowest * CHECKPOINT_EVERY;
        for (; k + SIXTEEN <= levels; k += SIXTEEN)
            transpose_sixteen(plans, count, k);
        for (; k < levels; k++) {
            for (int lane = 0; lane < W; lane++)
                slot[k][lane] = plans[lane < count ? lane : 0].packed[k];
        }
    }

    // Sixteen levels from level k of every lane's plan into slot[k..k +
    // 16): read a lane's sixteen bytes at once, and interleave row i with
    // row i + W / 2 log2(W) times, which turns the lanes' rows into the
    // levels' rows, one after the other.
    static constexpr int SIXTEEN = 16;
    using Bytes16 = uint8_t __attribute__((vector_size(SIXTEEN)));
    void transpose_sixteen(const LanePlan* plans, int count, int k)
    {
        Bytes16 rows[W];
        for (int lane = 0; lane < W; lane++)
            std::memcpy(&rows[lane], plans[lane < count ? lane : 0].packed + k, sizeof rows[lane]);
        for (int round = 1; round < W; round *= 2) {
            Bytes16 next[W];
            for (int i = 0; i < W / 2; i++) {
                next[2 * i] = __builtin_shuffle(rows[i], rows[i + W / 2],
                                                Bytes16{0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23});
                next[2 * i + 1] = __builtin_shuffle(rows[i], rows[i + W / 2],
                                                    Bytes16{8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31});
            }
            std::memcpy(rows, next, sizeof rows);
        }
        static_assert(sizeof rows == sizeof slot[0] * SIXTEEN, "sixteen levels of every lane");
        std::memcpy(slot[k], rows, sizeof rows);
    }

    // Lanes of `mask` take their start states.
    void resume(State& st, I mask) const
    {
        for (int s = 0; s < STATS; s++)
            st.stat[s] = mask ? load(start[s]) : st.stat[s];
        st.hp = mask ? load(start[STATS]) : st.hp;
        st.mp = mask ? load(start[STATS + 1]) : st.mp;
        st.point = mask ? load(start[STATS + 2]) : st.point;
    }

    static U load(const uint32_t* from)
    {
        U v;
        std::memcpy(&v, from, sizeof v);
        return v;
    }

    // The state of each lane that has resumed by checkpoint `before` into
    // its row `row`: the fields, one vector each, are turned into one
    // row of ROW_FIELDS words per lane by interleaving field i with field
    // i + ROW_FIELDS / 2 log2(ROW_FIELDS) times, and each lane's row is
    // then stored whole up to the raises, which a search trace leaves.
    void store(const State& st, const LanePlan* plans, int count, int row, int before)
    {
        U fields[ROW_FIELDS] = {};
        for (int s = 0; s < STATS; s++)
            fields[s] = st.stat[s];
        fields[STAT_LANES] = st.hp;
        fields[STAT_LANES + 1] = st.mp;
        fields[STAT_LANES + 2] = st.point;
        const I low = interleaving(0);
        const I high = interleaving(W / 2);
        for (int round = 1; round < ROW_FIELDS; round *= 2) {
            U next[ROW_FIELDS];
            for (int i = 0; i < ROW_FIELDS / 2; i++) {
                next[2 * i] = __builtin_shuffle(fields[i], fields[i + ROW_FIELDS / 2], low);
                next[2 * i + 1] = __builtin_shuffle(fields[i], fields[i + ROW_FIELDS / 2], high);
            }
            std::memcpy(fields, next, sizeof fields);
        }
        std::memcpy(out, fields, sizeof out);
        for (int lane = 0; lane < count; lane++) {
            if (checkpoint[lane] < before)
                std::memcpy(&plans[lane].rows[row], out[lane], STORED_BYTES);
        }
    }

    // Lanes from, from + 1, ... of two vectors taken in turn.
    static I interleaving(int from)
    {
        I index;
        for (int j = 0; j < W; j++)
            index[j] = from + j / 2 + (j % 2) * W;
        return index;
    }

    // The raises of one level: `value` the raised stat after the line's
    // gains, `point` the points with the level's; both come back as they
    // are after the raises, with the number of raises.
    // Whole quotients of numbers below 2^20 by numbers below 2^11: exact in
    // single precision, and truncated as integer division truncates.
    static I quotient(I dividend, I divisor)
    {
        return __builtin_convertvector(__builtin_convertvector(dividend, F) / __builtin_convertvector(divisor, F), I);
    }

    // The raises left in the run that ends at `end` from `value` on.
    static U room_before(U end, U offset, U value)
    {
        return ((end - offset - value + (HUNDREDTHS - 1)) * BY_HUNDRED) >> BY_HUNDRED_SHIFT;
    }

    // The raises of a level: the run the value is in and the next one at
    // once (two divisions side by side: nearly every level ends in them),
    // then run by run for the plans whose points reach further.
    static U raise(int level, U offset, U extra_cost, I active, U& value, U& point)
    {
        U cost_run = ((umin(value, all(CAPPED)) + offset) * BY_RUN) >> BY_RUN_SHIFT;
        I cost = I(cost_run) + I(extra_cost);
        const I small = I((point | value) < SMALL) & (cost >= 1) & (cost < COST_LIMIT);
        cost = small ? cost : all(int32_t(1));
        const I points = small ? I(point) : I{};
        const U capped_position = all(CAPPED) + offset;
        const U end = (cost_run + 1u) * RUN;
        const I capped_here = I(capped_position < end);
        const I capped_next = I(capped_position < end + RUN);
        const U room = room_before(end, offset, value);
        const I here = quotient(points, cost);
        const I used_up = ~capped_here & I(U(here) >= room);
        const I rest = used_up ? I(U(points) - room * U(cost)) : I{};
        const I next = quotient(rest, cost + 1);
        const U full_run = all(RUN / HUNDREDTHS);
        U raises = used_up ? room + (capped_next ? U(next) : umin(U(next), full_run)) : U(here);
        point -= raises * U(cost) + (used_up ? raises - room : U{});
        value += raises * HUNDREDTHS;
        I going = used_up & ~capped_next & I(U(next) >= full_run) & (I(point) > cost + 1);
        cost_run = going ? cost_run + 2u : cost_run;
        cost = going ? cost + 2 : cost;
        while (Isa::any(going)) {
            const U run_end = (cost_run + 1u) * RUN;
            const I capped_in_run = I(capped_position < run_end);
            const U left = room_before(run_end, offset, value);
            U n = U(quotient(going ? I(point) : I{}, cost));
            n = capped_in_run ? n : umin(n, left);
            n = going ? n : U{};
            point -= n * U(cost);
            value += n * HUNDREDTHS;
            raises += n;
            going = going & ~capped_in_run & I(n == left) & (I(point) > cost);
            cost_run = going ? cost_run + 1u : cost_run;
            cost = going ? cost + 1 : cost;
        }
        const I slow = active & ~small;
        if (Isa::any(slow))
            raise_slowly(level, slow, extra_cost, value, point, raises);
        return raises;
    }

    static void raise_slowly(int level, I slow, U extra_cost, U& value, U& point, U& raises)
    {
        for (int lane = 0; lane < W; lane++) {
            if (!slow[lane])
                continue;
            uint32_t v = value[lane];
            int32_t p = int32_t(point[lane]);
            uint32_t r = 0;
            raise_one_by_one(level, int32_t(extra_cost[lane]), v, p, r);
            value[lane] = v;
            point[lane] = uint32_t(p);
            raises[lane] = r;
        }
    }

    void level(const LaneTables& t, State& st, int level, int first, I active) const
    {
        B bytes;
        std::memcpy(&bytes, slot[level - first], sizeof bytes);
        const I packed = __builtin_convertvector(bytes, I);
        const I x = packed & int32_t(LANE_XIENS - 1);
        const I s = packed >> 5;
        const I main = Isa::look32(t.main, x);
        const I sub = Isa::look32(t.sub, x);
        const U rate = all(uint32_t(t.rate));
        U value{};
        for (int k = 0; k < STATS; k++) {
            st.stat[k] = main == k ? st.stat[k] + HUNDREDTHS : st.stat[k];
            st.stat[k] = sub == k ? st.stat[k] + rate : st.stat[k];
            value = s == k ? st.stat[k] : value;
        }
        const U offset = all(uint32_t(level / 5) * HUNDREDTHS);
        U point = st.point + uint32_t(t.point[level]);
        const U raises = raise(level, offset, U(Isa::look8(t.extra, s)), active, value, point);
        for (int k = 0; k < STATS; k++)
            st.stat[k] = s == k ? value : st.stat[k];
        st.point = point;
        st.hp += U(Isa::look32(t.auto_hp, x)) + raises * U(Isa::look8(t.raise_hp, s));
        st.mp += U(Isa::look32(t.auto_mp, x)) + raises * U(Isa::look8(t.raise_mp, s));
    }

    void run(const LaneTables& t, const LanePlan* plans, int count, int first, int last, int rows)
    {
        State st;
        for (int s = 0; s < STATS; s++)
            st.stat[s] = load(start[s]);
        st.hp = load(start[STATS]);
        st.mp = load(start[STATS + 1]);
        st.point = load(start[STATS + 2]);
        I resumed;
        for (int lane = 0; lane < W; lane++)
            resumed[lane] = checkpoint[lane];
        I active = resumed <= lowest;
        for (int level = first + lowest * CHECKPOINT_EVERY; level <= last; level++) {
            const int done = level - first;  // planned levels before this one
            if (done % CHECKPOINT_EVERY == 0 && done > lowest * CHECKPOINT_EVERY) {
                const I now = resumed == done / CHECKPOINT_EVERY;
                if (Isa::any(now)) {
                    resume(st, now);
                    active |= now;
                }
            }
            this->level(t, st, level, first, active);
            if ((done + 1) % CHECKPOINT_EVERY == 0)
                store(st, plans, count, (done + 1) / CHECKPOINT_EVERY, (done + 1) / CHECKPOINT_EVERY);
        }
        store(st, plans, count, rows - 1, rows);
    }
};

template <class Isa>
void simulate_lanes(const LaneTables& tables, const LanePlan* plans, int count, int first, int last, int rows)
{
    Lanes<Isa> lanes(plans, count, first, last);
    lanes.run(tables, plans, count, first, last, rows);
}

} // namespace
