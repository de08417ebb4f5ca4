#pragma once

#include <tiny_gltf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace platform::figure {

/// Reads accessor `index` of `model` as `components` numbers per element, converted to float
/// (normalised integers to 0..1, plain integers as they are). Checks every offset against its
/// buffer, so a broken file gives an error instead of a read past the end. The error's place is
/// the accessor's JSON pointer.
core::Result<std::vector<float>> ReadAccessor(const tinygltf::Model& model, int index,
                                              int components);

/// The same for index and joint data, which must be unsigned integers.
core::Result<std::vector<std::uint32_t>> ReadIndices(const tinygltf::Model& model, int index,
                                                     int components);

}  // namespace platform::figure
