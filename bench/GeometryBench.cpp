// Flattening against AGG's curve4_div on the same random cubics, time per vertex side by side, and the classification of
// outer contours and holes by the sweep against every pair, for four families of sub-paths.
#include <benchmark/benchmark.h>

#include <agg_curves.h>

#include <cmath>
#include <map>
#include <random>

#include "illustrator/Flatten.h"

namespace {

using namespace illustrator;

struct Cubic {
  double x1, y1, x2, y2, x3, y3, x4, y4;  // millimetres
};

const std::vector<Cubic>& Segments() {
  static const std::vector<Cubic> segments = [] {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> u(0, 200);
    std::vector<Cubic> v(1000000);
    for (auto& c : v) c = {u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng)};
    return v;
  }();
  return segments;
}

int32_t I(double mm) { return static_cast<int32_t>(mm * 10000); }

// Time per segment and per vertex, so that the two flatteners compare at equal output.
void Counters(benchmark::State& state, size_t segments, int64_t vertices) {
  state.counters["vertices_per_segment"] = static_cast<double>(vertices) / segments;
  state.counters["ns_per_segment"] = benchmark::Counter(
      static_cast<double>(segments), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["ns_per_vertex"] = benchmark::Counter(
      static_cast<double>(vertices), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Flatten_Ours(benchmark::State& state) {
  const auto& segs = Segments();
  FlatBuffer buf;
  int64_t vertices = 0;
  for (auto _ : state) {
    vertices = 0;
    for (const Cubic& c : segs) {
      buf.FlatVertexCount = 0;
      SubdivideBezier(buf, I(c.x1), I(c.y1), I(c.x2), I(c.y2), I(c.x3), I(c.y3), I(c.x4), I(c.y4), 0, 5, 0.001);
      vertices += buf.FlatVertexCount;
    }
    benchmark::DoNotOptimize(vertices);
  }
  Counters(state, segs.size(), vertices);
}
BENCHMARK(Flatten_Ours)->Unit(benchmark::kMillisecond);

// AGG's approximation scale: chosen so that it emits about as many vertices as ours.
void Flatten_AGG(benchmark::State& state) {
  const auto& segs = Segments();
  agg::curve4_div curve;
  curve.approximation_scale(state.range(0) / 100.0);
  int64_t vertices = 0;
  for (auto _ : state) {
    vertices = 0;
    for (const Cubic& c : segs) {
      curve.init(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4);
      double x, y;
      curve.rewind(0);
      while (!agg::is_stop(curve.vertex(&x, &y))) ++vertices;
      vertices -= 2;  // both ends, which ours does not emit
    }
    benchmark::DoNotOptimize(vertices);
  }
  Counters(state, segs.size(), vertices);
}
// 850 is the scale at which AGG gives about as many vertices as ours (57.7 a segment).
BENCHMARK(Flatten_AGG)->Arg(100)->Arg(300)->Arg(800)->Arg(850)->Arg(1000)->Unit(benchmark::kMillisecond);

TBezierNodeData Corner(double x, double y) { return {x, y, x, y, x, y, 0, 0}; }

TSbpData Square(double x, double y, double size) {
  TSbpData s;
  s.Closed = true;
  s.Bezier = {Corner(x, y), Corner(x + size, y), Corner(x + size, y + size), Corner(x, y + size), Corner(x, y)};
  s.BezierCount = 5;
  return s;
}

TOneShapeData Flattened(std::vector<TSbpData> sbps) {
  TShapeData d;
  d.Shape.push_back({});
  d.Shape[0].Sbp = std::move(sbps);
  d.Shape[0].SbpCount = static_cast<int32_t>(d.Shape[0].Sbp.size());
  d.count = 1;
  FlattenShapes(d, 5, 0.001);
  return d.Shape[0];
}

// The families of one compound path, each of n squares: disjoint (a grid), nested (concentric,
// each inside all bigger ones), overlapping (random squares 3 % of the extent wide, each box
// meeting about 0.36 % of the others), and coincident copies of one square.
enum Family { kDisjoint, kNested, kOverlapping, kCoincident };

TOneShapeData Make(Family family, size_t n) {
  std::vector<TSbpData> v;
  v.reserve(n);
  const size_t side = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pos(0, 1000);
  for (size_t i = 0; i < n; ++i) switch (family) {
      case kDisjoint: v.push_back(Square((i % side) * 3.0, (i / side) * 3.0, 2)); break;
      case kNested: v.push_back(Square(i * 0.5, i * 0.5, static_cast<double>(n - i))); break;
      case kOverlapping: v.push_back(Square(pos(rng), pos(rng), 30)); break;
      case kCoincident: v.push_back(Square(0, 0, 10)); break;
    }
  return Flattened(std::move(v));
}

const TOneShapeData& Input(Family family, size_t n) {
  static std::map<std::pair<Family, size_t>, TOneShapeData> shapes;
  auto [it, added] = shapes.try_emplace({family, n});
  if (added) it->second = Make(family, n);
  return it->second;
}

template <void (*Mark)(TOneShapeData&)>
void Holes(benchmark::State& state) {
  TOneShapeData shape = Input(static_cast<Family>(state.range(0)), static_cast<size_t>(state.range(1)));
  for (auto _ : state) {
    Mark(shape);
    benchmark::DoNotOptimize(shape.Sbp.data());
  }
  state.counters["sub_paths"] = static_cast<double>(shape.Sbp.size());
}

// Each family at n and 10 n with the index, beside every pair at the sizes every pair finishes in
// seconds; the index again at 100 n where that is quick, to show the growth continues.
void HoleArgs(benchmark::internal::Benchmark* b, bool everyPair) {
  b->ArgNames({"family", "n"})->Unit(benchmark::kMillisecond);
  for (int f : {kDisjoint, kNested, kOverlapping, kCoincident})
    for (int64_t n : {2000, 20000, 200000})
      if (!everyPair || n <= 20000) b->Args({f, n});
}
void Holes_Index(benchmark::State& state) { Holes<MarkOutsides>(state); }
void Holes_EveryPair(benchmark::State& state) { Holes<MarkOutsidesEveryPair>(state); }
BENCHMARK(Holes_Index)->Apply([](benchmark::internal::Benchmark* b) { HoleArgs(b, false); });
BENCHMARK(Holes_EveryPair)->Apply([](benchmark::internal::Benchmark* b) { HoleArgs(b, true); });

}  // namespace
