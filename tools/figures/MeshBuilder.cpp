#include "MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "Rig.h"

namespace figures {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Grid {
  std::vector<glm::vec3> positions;
  std::vector<float> along;  // 0 at a, 1 at b, beyond on the caps
};

// Rings from the pole past `a` to the pole past `b`: half the rings on each cap, so a long
// capsule keeps its straight middle as one span.
Grid Tessellate(const Blob& s, int around, int rings) {
  // `rings` must be at least 3, or the second cap's angle divides by zero. With 6 rings, rows 0 to
  // 3 run from -90 to 0 degrees round `a`, and rows 4 to 6 from 0 to 90 round `b`.
  Grid grid;
  glm::vec3 axis = s.b - s.a;
  const float length = glm::length(axis);
  axis = length > 1e-6f ? axis / length : glm::vec3(0, 1, 0);
  glm::vec3 side = glm::cross(axis, s.front);
  // If `front` lies along the axis their cross product vanishes, so the x axis stands in for it.
  if (glm::length(side) < 1e-4f) side = glm::cross(axis, glm::vec3(1, 0, 0));
  side = glm::normalize(side);
  const glm::vec3 front = glm::normalize(glm::cross(side, axis));
  const int half = rings / 2;
  for (int r = 0; r <= rings; ++r) {
    const bool first = r <= half;
    const float angle =
        first ? -kPi / 2 + kPi / 2 * r / half : kPi / 2 * (r - half - 1) / (rings - half - 1);
    const float radius = (first ? s.ra : s.rb) * std::cos(angle);
    const float offset = (first ? s.ra : s.rb) * std::sin(angle) * s.squash.y;
    const glm::vec3 centre = first ? s.a : s.b;
    // The last column repeats the first, so that the texture can end at 1 where it also starts at
    // 0.
    for (int k = 0; k <= around; ++k) {
      const float phi = 2 * kPi * k / around;
      const glm::vec3 p = centre + axis * offset + side * (std::cos(phi) * radius * s.squash.x) +
                          front * (std::sin(phi) * radius * s.squash.z);
      grid.positions.push_back(p);
      const float t = glm::dot(p - s.a, axis) / std::max(length, 1e-6f);
      // An ellipsoid has no length to measure along. The 0.5 keeps it below the blend range in
      // AddPart, so it follows its first joint alone.
      grid.along.push_back(length > 1e-6f ? t : 0.5f);
    }
  }
  return grid;
}

float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A figure some fifty pixels tall shows no facet round its body's and limbs' axes: a quarter
// fewer sides there, each piece widened so its flat sides lie where the finer piece's did, or a
// top would sink into the body under it. Rings stay, but on the limbs: fewer would flatten the
// pieces' tops, where a shirt then shows the skin under it. The head keeps its detail: its hood,
// hair and face are thin shells over it.
Part Far(Part part) {
  if (part.joint == kHead) return part;
  const int around = std::max(5, part.around * 3 / 4);
  const float grow = std::cos(kPi / part.around) / std::cos(kPi / around);
  part.around = around;
  // A limb's rounded ends lie inside the joints it spans: cones there show nothing.
  if (part.joint_b >= 0 && part.rings == 4) part.rings = 3;
  const auto widen = [grow](Blob& b) {
    b.ra *= grow;
    b.rb *= grow;
  };
  widen(part.shape);
  for (auto& [target, shape] : part.morphs) widen(shape);
  return part;
}

}  // namespace

std::string FarName(const std::string& name) { return name + " far"; }

void AddPart(BuiltMesh& mesh, const Part& given) {
  const Part part = mesh.far ? Far(given) : given;
  const Grid base = Tessellate(part.shape, part.around, part.rings);
  const int row = part.around + 1;
  // Each pole row is one point: keep a single vertex of it.
  std::vector<std::uint32_t> keep;  // grid index of each vertex written
  std::vector<std::uint32_t> remap(base.positions.size());
  for (std::uint32_t i = 0; i < base.positions.size(); ++i) {
    const int r = static_cast<int>(i) / row;
    const bool pole = r == 0 || r == part.rings;
    if (pole && i % row != 0) {
      remap[i] = remap[i - i % row];
      continue;
    }
    remap[i] = static_cast<std::uint32_t>(keep.size());
    keep.push_back(i);
  }
  std::vector<glm::vec3> normals(keep.size(), glm::vec3(0));
  std::vector<std::uint32_t> triangles;
  for (int r = 0; r < part.rings; ++r) {
    for (int k = 0; k < part.around; ++k) {
      const std::uint32_t i0 = r * row + k, i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
      for (auto tri : {std::array{i0, i2, i1}, std::array{i1, i2, i3}}) {
        const std::uint32_t a = remap[tri[0]], b = remap[tri[1]], c = remap[tri[2]];
        if (a == b || b == c || a == c) continue;  // the poles' slivers
        const glm::vec3 n = glm::cross(base.positions[tri[1]] - base.positions[tri[0]],
                                       base.positions[tri[2]] - base.positions[tri[0]]);
        for (std::uint32_t v : {a, b, c}) normals[v] += n;
        triangles.insert(triangles.end(), {a, b, c});
      }
    }
  }
  // The seam column repeats positions (for its texture coordinates): one smooth normal there.
  for (std::size_t i = 0; i < keep.size(); ++i) {
    for (std::size_t j = i + 1; j < keep.size(); ++j) {
      if (glm::length(base.positions[keep[i]] - base.positions[keep[j]]) < 1e-5f) {
        normals[i] = normals[j] = normals[i] + normals[j];
      }
    }
  }
  const std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
  for (std::uint32_t t : triangles) mesh.slots[part.slot].push_back(first + t);
  for (std::size_t i = 0; i < keep.size(); ++i) {
    const std::uint32_t g = keep[i];
    Vertex v;
    v.position = base.positions[g];
    const float n = glm::length(normals[i]);
    v.normal = n > 0 ? normals[i] / n : glm::vec3(0, 1, 0);
    v.uv = {static_cast<float>(g % row) / part.around, static_cast<float>(g / row) / part.rings};
    const float blend = part.joint_b >= 0 ? 0.6f * Smooth(0.6f, 1.15f, base.along[g]) : 0.0f;
    v.joints = {static_cast<std::uint8_t>(part.joint),
                static_cast<std::uint8_t>(part.joint_b >= 0 ? part.joint_b : 0), 0, 0};
    v.weights = {1 - blend, blend, 0, 0};
    mesh.vertices.push_back(v);
  }
  for (std::size_t t = 0; t < mesh.deltas.size(); ++t) {
    mesh.deltas[t].resize(mesh.vertices.size(), glm::vec3(0));
  }
  for (const auto& [target, shape] : part.morphs) {
    const Grid moved = Tessellate(shape, part.around, part.rings);
    for (std::size_t i = 0; i < keep.size(); ++i) {
      mesh.deltas.at(target)[first + i] += moved.positions[keep[i]] - base.positions[keep[i]];
    }
  }
}

// Only the blob's points and front are flipped, not finished vertices. AddPart tessellates the
// result anew with the same handedness, so its triangles still face outward.
Part Mirrored(const Part& part, const std::vector<int>& mirror_joint) {
  const auto flip = [](Blob b) {
    b.a.x = -b.a.x;
    b.b.x = -b.b.x;
    b.front.x = -b.front.x;
    return b;
  };
  Part out = part;
  out.shape = flip(part.shape);
  out.joint = mirror_joint[part.joint];
  if (part.joint_b >= 0) out.joint_b = mirror_joint[part.joint_b];
  for (auto& [target, shape] : out.morphs) shape = flip(shape);
  return out;
}

}  // namespace figures
