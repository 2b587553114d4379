// CombineMeshes on 1,000 parts of 1,000 vertices each (a 25 x 40 grid with normals, texture
// coordinates and 1,872 triangles, under a parent, each part placed, turned and scaled), against
// a plain loop that transforms and copies the same vertices, normals, texture coordinates and
// indices into one mesh: the component's own cost (collecting the filters, checking the parts,
// hiding 1,000 objects, the new asset) over the data work. Each timed run starts from a fresh world
// built outside the timing; the parts' meshes are built once and shared. Repetitions are
// interleaved; the program prints the ratio of the medians at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "korvex/effects/combine_meshes.h"
#include "korvex/effects/register_effects.h"
#include "korvex/host/register_host.h"
#include "korvex/host/render/mesh_filter.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/world.h"
#include "support/median_ratio_reporter.h"

namespace korvex {
namespace {

constexpr int kParts = 1'000;
constexpr int kColumns = 25, kRows = 40;  // 1,000 vertices

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_host(reg);
        register_effects(reg);
        return reg;
    }();
    return r;
}

MeshRef grid(int seed) {
    auto m = std::make_shared<Mesh>("Grid" + std::to_string(seed));
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kColumns; ++col) {
            m->vertices.push_back({static_cast<float>(col), static_cast<float>(row) * 0.5f,
                                   static_cast<float>((col * row + seed) % 7) * 0.1f});
            m->normals.push_back(Vector3(0.1f * static_cast<float>(col % 3), 1, 0.2f).normalized());
            m->uv.push_back({static_cast<float>(col) / kColumns, static_cast<float>(row) / kRows});
        }
    auto& tris = m->submeshes.emplace_back();
    for (int row = 0; row + 1 < kRows; ++row)
        for (int col = 0; col + 1 < kColumns; ++col) {
            const auto a = static_cast<Mesh::Index>(row * kColumns + col);
            const Mesh::Index b = a + 1, c = a + kColumns, d = c + 1;
            for (Mesh::Index i : {a, c, b, b, c, d}) tris.push_back(i);
        }
    return m;
}

const std::vector<MeshRef>& meshes() {
    static const std::vector<MeshRef> list = [] {
        std::vector<MeshRef> out;
        for (int i = 0; i < 16; ++i) out.push_back(grid(i));
        return out;
    }();
    return list;
}

/// A world whose "Root" holds CombineMeshes over kParts placed children with filters.
struct Rig {
    std::unique_ptr<World> world = std::make_unique<World>(registry());
    GameObject* root = nullptr;
    CombineMeshes* combine = nullptr;
    std::vector<GameObject*> parts;
    Rig() {
        root = &world->scene().create("Root");
        combine = &root->add_component<CombineMeshes>();
        for (int i = 0; i < kParts; ++i) {
            GameObject& g = world->scene().create("Part" + std::to_string(i), &root->transform());
            g.transform().set_local_position({static_cast<float>(i % 10) * 30, 0, static_cast<float>(i / 10) * 30});
            g.transform().set_local_euler_angles({0, static_cast<float>(i % 360), 0});
            g.transform().set_local_scale({1, 1.0f + static_cast<float>(i % 3), 1});
            g.add_component<MeshFilter>().set_shared_mesh(meshes()[static_cast<std::size_t>(i) % meshes().size()]);
            parts.push_back(&g);
        }
    }
};

void CombineMeshes_Component(benchmark::State& state) {
    std::size_t vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<Rig>();
        state.ResumeTiming();
        rig->combine->combine();
        state.PauseTiming();
        vertices = rig->root->get_component<MeshFilter>()->shared_mesh()->vertex_count();
        rig.reset();
        state.ResumeTiming();
    }
    if (vertices != static_cast<std::size_t>(kParts * kColumns * kRows)) state.SkipWithError("wrong vertex count");
    state.counters["vertices"] = static_cast<double>(vertices);
}

/// The same data work written out: every part's vertices through its matrix, its normals through
/// the inverse transpose and normalised, its texture coordinates and its indices moved along.
void TransformAndCopy_Loop(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        std::vector<Matrix4x4> matrices;
        std::size_t total = 0, indices = 0;
        for (GameObject* g : rig.parts) {
            matrices.push_back(g->transform().local_to_world());
            const Mesh& m = *g->get_component<MeshFilter>()->shared_mesh();
            total += m.vertices.size();
            indices += m.submeshes[0].size();
        }
        Mesh out("Out");
        out.vertices.reserve(total);
        out.normals.reserve(total);
        out.uv.reserve(total);
        auto& tris = out.submeshes.emplace_back();
        tris.reserve(indices);
        for (std::size_t p = 0; p < rig.parts.size(); ++p) {
            const Mesh& m = *rig.parts[p]->get_component<MeshFilter>()->shared_mesh();
            const Matrix4x4& to_world = matrices[p];
            const Matrix4x4 normal_matrix = to_world.inverse().transpose();
            const auto base = static_cast<Mesh::Index>(out.vertices.size());
            for (const Vector3& v : m.vertices) out.vertices.push_back(to_world.multiply_point3x4(v));
            for (const Vector3& n : m.normals) out.normals.push_back(normal_matrix.multiply_vector(n).normalized());
            out.uv.insert(out.uv.end(), m.uv.begin(), m.uv.end());
            for (const Mesh::Index i : m.submeshes[0]) tris.push_back(base + i);
        }
        benchmark::DoNotOptimize(out.vertices.data());
    }
}

}  // namespace
}  // namespace korvex

int main(int argc, char** argv) {
    using namespace korvex;
    benchmark::RegisterBenchmark("combine/CombineMeshes", &CombineMeshes_Component)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("combine/transform_and_copy_loop", &TransformAndCopy_Loop)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    meshes();
    korvex::bench::MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.print_ratio("CombineMeshes (1,000 parts of 1,000 vertices) / transform-and-copy loop", "combine/CombineMeshes",
                         "combine/transform_and_copy_loop");
    return 0;
}
