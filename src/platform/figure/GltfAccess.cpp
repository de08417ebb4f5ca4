/*
 * Copies glTF accessors out of a model's buffers into flat arrays of float or uint32. Both public
 * functions end in Read, which has Locate prove that the elements lie inside their buffer view
 * before Append converts them one component at a time. Sparse data is then laid over the result by
 * ApplySparse, which uses the same two steps for its index and value lists. Byte ranges and counts
 * are checked before memory is read or reserved, and failures come back as Errors with a JSON
 * pointer.
 */
#include "platform/figure/GltfAccess.h"

#include <algorithm>
#include <cstring>

namespace platform::figure {

using core::Error;
using core::Result;
using core::Status;

namespace {

// A strided window into a model buffer. It owns nothing, so it must not outlive the model.
// `stride` is the distance between element starts and `element` the bytes one element uses.
struct View {
  const unsigned char* data = nullptr;
  std::size_t stride = 0, element = 0, count = 0;
  int component_type = 0;
  bool normalized = false;
};

// Bytes per number, or 0 for an unknown type, which callers must refuse before dividing by it.
std::size_t ComponentSize(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// Where `count` elements of `components` numbers of `component_type` lie in buffer view
// `view_index` from `offset` on; `place` locates the accessor in errors.
Result<View> Locate(const tinygltf::Model& model, int view_index, std::size_t offset,
                    int component_type, std::size_t count, int components,
                    const std::string& place) {
  View v;
  v.component_type = component_type;
  v.count = count;
  const std::size_t size = ComponentSize(component_type);
  if (size == 0) return Error{"expected a known component type", place};
  v.element = size * static_cast<std::size_t>(components);
  if (view_index < 0 || view_index >= static_cast<int>(model.bufferViews.size())) {
    return Error{"expected a buffer view", place};
  }
  const tinygltf::BufferView& bv = model.bufferViews[view_index];
  const std::string view_place = "/bufferViews/" + std::to_string(view_index);
  if (bv.buffer < 0 || bv.buffer >= static_cast<int>(model.buffers.size())) {
    return Error{"expected a buffer", view_place};
  }
  const std::vector<unsigned char>& buffer = model.buffers[bv.buffer].data;
  // Subtracting from the buffer size, after checking the offset against it, avoids a sum of offset
  // and length that could wrap around.
  if (bv.byteOffset > buffer.size() || bv.byteLength > buffer.size() - bv.byteOffset) {
    return Error{
        "expected the view inside its buffer of " + std::to_string(buffer.size()) + " bytes",
        view_place};
  }
  // A stride of 0 means tightly packed elements in glTF.
  v.stride = bv.byteStride ? bv.byteStride : v.element;
  // Bounds offset and count first, so that the multiplication below cannot overflow and slip past
  // the check.
  if (offset > bv.byteLength || (v.count > 0 && v.count - 1 > bv.byteLength / v.stride)) {
    return Error{"expected " + std::to_string(v.count) + " elements inside its view of " +
                     std::to_string(bv.byteLength) + " bytes",
                 place};
  }
  // The last element needs only its own bytes, not a full stride: 10 elements of 12 bytes at
  // stride 32 need 32 * 9 + 12 = 300 bytes, not 320.
  const std::size_t needed = v.count == 0 ? 0 : offset + v.stride * (v.count - 1) + v.element;
  if (v.stride < v.element || needed > bv.byteLength) {
    return Error{"expected " + std::to_string(v.count) + " elements inside its view of " +
                     std::to_string(bv.byteLength) + " bytes",
                 place};
  }
  v.data = buffer.data() + bv.byteOffset + offset;
  return v;
}

// The bytes held by the buffers together, used to cap accessors that have no view.
std::size_t BufferBytes(const tinygltf::Model& model) {
  std::size_t bytes = 0;
  for (const tinygltf::Buffer& buffer : model.buffers) bytes += buffer.data.size();
  return bytes;
}

// Copies through memcpy because the address may not be aligned for T.
template <class T>
T Load(const unsigned char* at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

// Reads one number as a double, which holds each 32-bit integer exactly, so indices pass through
// unchanged.
double Component(const View& v, const unsigned char* at) {
  const bool n = v.normalized;
  switch (v.component_type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      const double x = Load<std::int8_t>(at);
      // Signed types have one more negative value than positive: -128 / 127 is about -1.008 and is
      // clamped to -1.
      return n ? std::max(x / 127.0, -1.0) : x;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return n ? Load<std::uint8_t>(at) / 255.0 : Load<std::uint8_t>(at);
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      const double x = Load<std::int16_t>(at);
      return n ? std::max(x / 32767.0, -1.0) : x;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return n ? Load<std::uint16_t>(at) / 65535.0 : Load<std::uint16_t>(at);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
      return Load<std::uint32_t>(at);
    default:
      return Load<float>(at);
  }
}

// Appends the elements flat, component after component. With three floats at stride 32, component
// 2 of element 2 is read at 2 * 32 + 4 * 2 = 72.
template <class T>
void Append(const View& v, int components, std::vector<T>& out) {
  const std::size_t size = v.element / static_cast<std::size_t>(components);
  for (std::size_t i = 0; i < v.count; ++i) {
    for (int c = 0; c < components; ++c) {
      out.push_back(static_cast<T>(Component(v, v.data + i * v.stride + size * c)));
    }
  }
}

// Sparse accessors (as morph targets often are) start from zeros or their view and replace
// the listed elements.
template <class T>
Status ApplySparse(const tinygltf::Model& model, const tinygltf::Accessor& a, int components,
                   const std::string& place, std::vector<T>& out) {
  const auto& s = a.sparse;
  const std::size_t count = static_cast<std::size_t>(std::max(0, s.count));
  // Locate takes its offset unsigned, so a negative one would arrive as a huge number.
  if (s.indices.byteOffset < 0 || s.values.byteOffset < 0) {
    return Error{"expected byte offsets of 0 or more", place + "/sparse"};
  }
  Result<View> indices = Locate(model, s.indices.bufferView, s.indices.byteOffset,
                                s.indices.componentType, count, 1, place + "/sparse/indices");
  if (!indices) return indices.error();
  Result<View> values = Locate(model, s.values.bufferView, s.values.byteOffset, a.componentType,
                               count, components, place + "/sparse/values");
  if (!values) return values.error();
  // Only the values follow the accessor's normalized flag; the indices stay plain numbers.
  values.value().normalized = a.normalized;
  std::vector<double> at, replaced;
  Append(indices.value(), 1, at);
  Append(values.value(), components, replaced);
  for (std::size_t i = 0; i < count; ++i) {
    // `out` holds a.count elements, so this keeps the writes below inside it.
    if (at[i] < 0 || at[i] >= static_cast<double>(a.count)) {
      return Error{"expected sparse indices below " + std::to_string(a.count),
                   place + "/sparse/indices"};
    }
    const std::size_t e = static_cast<std::size_t>(at[i]);
    for (int c = 0; c < components; ++c)
      out[e * components + c] = static_cast<T>(replaced[i * components + c]);
  }
  return {};
}

// Gives count * components numbers for one accessor, starting from its view or from zeros and then
// applying sparse replacements.
template <class T>
Result<std::vector<T>> Read(const tinygltf::Model& model, int index, int components) {
  if (index < 0 || index >= static_cast<int>(model.accessors.size())) {
    return Error{"expected an accessor, found none of index " + std::to_string(index),
                 "/accessors"};
  }
  const tinygltf::Accessor& a = model.accessors[index];
  const std::string place = "/accessors/" + std::to_string(index);
  if (tinygltf::GetNumComponentsInType(a.type) != components) {
    return Error{"expected " + std::to_string(components) + " components per element", place};
  }
  std::vector<T> out;
  if (a.bufferView >= 0) {
    Result<View> v =
        Locate(model, a.bufferView, a.byteOffset, a.componentType, a.count, components, place);
    if (!v) return v.error();
    v.value().normalized = a.normalized;
    // Reserving only after Locate has succeeded keeps the count within what the view really holds.
    out.reserve(a.count * static_cast<std::size_t>(components));
    Append(v.value(), components, out);
  } else {
    // Zeros for sparse data to replace. Such elements pair with real ones elsewhere (a morph
    // target's with its mesh's positions), so they cannot outnumber what the buffers hold.
    const std::size_t element =
        ComponentSize(a.componentType) * static_cast<std::size_t>(components);
    if (element == 0) return Error{"expected a known component type", place};
    // Dividing instead of multiplying avoids overflow. With 1200 buffer bytes and 12-byte
    // elements, at most 100 are accepted.
    if (a.count > BufferBytes(model) / element) {
      return Error{"expected at most " + std::to_string(BufferBytes(model) / element) +
                       " elements, as many as the buffers' " + std::to_string(BufferBytes(model)) +
                       " bytes hold, found " + std::to_string(a.count),
                   place};
    }
    out.assign(a.count * static_cast<std::size_t>(components), T(0));
  }
  if (a.sparse.isSparse) {
    if (Status s = ApplySparse(model, a, components, place, out); !s) return s.error();
  }
  return out;
}

}  // namespace

Result<std::vector<float>> ReadAccessor(const tinygltf::Model& model, int index, int components) {
  return Read<float>(model, index, components);
}

// Signed and float types are refused here, before conversion to uint32 could change their values.
// An index outside the accessor list falls through to Read, which reports it.
Result<std::vector<std::uint32_t>> ReadIndices(const tinygltf::Model& model, int index,
                                               int components) {
  if (index >= 0 && index < static_cast<int>(model.accessors.size())) {
    const int type = model.accessors[index].componentType;
    if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
      return Error{"expected unsigned integers", "/accessors/" + std::to_string(index)};
    }
  }
  return Read<std::uint32_t>(model, index, components);
}

}  // namespace platform::figure
