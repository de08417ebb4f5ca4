/*
 * Builds four women and four men out of balls and tapered pieces placed from joint positions.
 * Woman() and Man() pick the proportions, put the joint positions in a Ctx, open each mesh with
 * NewMesh and hand it to a filling function, which shapes pieces and adds them through Add, or
 * through Both for a left piece and its mirror image. A piece names its slot, joints and shape
 * targets by number, so the slot and shape enums must keep the order of the names given to
 * NewMesh. Faces look along +z, and left pieces lie towards +x.
 */
#include "Bodies.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace figures {

namespace {

// What the filling functions share for one figure. `p` holds the joint positions by joint number
// and must stay the first member, as Woman and Man initialise a Ctx from the positions alone and
// set `limb` and `far` afterwards.
struct Ctx {
  std::vector<glm::vec3> p;
  std::vector<int> mirror = MirrorJoints();
  float limb = 1;
  bool far = false;
};

// Opens an empty mesh with one slot per slot name and one delta set per target name. Pieces refer
// to both by index, so the order of the names is what gives a piece's numbers their meaning, and
// `colors` has to run in step with `slots`. c.far must be set before the call, since it decides
// the mesh's name.
BuiltMesh NewMesh(const Ctx& c, const char* name, std::vector<std::string> slots,
                  std::vector<glm::vec4> colors, std::vector<std::string> targets) {
  BuiltMesh m;
  m.name = c.far ? FarName(name) : name;
  m.far = c.far;
  m.slot_names = std::move(slots);
  m.slot_colors = std::move(colors);
  m.slots.resize(m.slot_names.size());
  m.target_names = std::move(targets);
  m.deltas.resize(m.target_names.size());
  return m;
}

// Both ends coincide, so the shape is a ball, made an ellipsoid by `squash`.
Blob Ball(glm::vec3 c, float r, glm::vec3 squash = glm::vec3(1)) {
  return {c, c, r, r, squash, {0, 0, 1}};
}

// Scales the radii and leaves the ends where they are: a grown segment gets thicker, not longer.
// Shapes that must lengthen set their end `b` separately.
Blob Grow(Blob b, float f) {
  b.ra *= f;
  b.rb *= f;
  return b;
}

Blob Moved(Blob b, glm::vec3 d) {
  b.a += d;
  b.b += d;
  return b;
}

// A limb piece spanning two joints and tied to both. The radii are multiplied by c.limb here, so
// callers pass them unscaled; Piece takes its radii as they come, and its callers multiply by
// c.limb themselves where they want it.
Part Seg(const Ctx& c, int ja, int jb, float ra, float rb, int slot) {
  Part part;
  part.shape = {c.p[ja], c.p[jb], ra * c.limb, rb * c.limb, glm::vec3(1), {0, 0, 1}};
  part.slot = slot;
  part.joint = ja;
  part.joint_b = jb;
  part.rings = 4;
  return part;
}

Part Piece(Blob shape, int slot, int joint, int around = 8, int rings = 6) {
  Part part;
  part.shape = shape;
  part.slot = slot;
  part.joint = joint;
  part.around = around;
  part.rings = rings;
  return part;
}

// Adds a morph that is the present shape with thicker radii. It reads part.shape at the time of
// the call, so changes to the shape, such as the waist's squash, have to come first. It returns
// the same part, so the result can go straight into Add or Both.
Part& With(Part& part, int target, float grow) {
  part.morphs.emplace_back(target, Grow(part.shape, grow));
  return part;
}

// The chest piece from above the spine to above the chest joint, `lift` up from each, swelling
// at the waist and the shoulders by `grow` with `target`.
Part Torso(const Ctx& c, glm::vec2 lift, glm::vec2 radii, glm::vec3 squash, int slot, int target,
           glm::vec2 grow) {
  // The lower end takes radii.x and grow.x, the upper radii.y and grow.y, so a torso can swell
  // more at the shoulders than at the waist. Tying the far end to the chest joint lets the piece
  // follow both.
  Part part = Piece({c.p[kSpine] + glm::vec3(0, lift.x, 0),
                     c.p[kChest] + glm::vec3(0, lift.y, 0),
                     radii.x,
                     radii.y,
                     squash,
                     {0, 0, 1}},
                    slot, kSpine, 10, 6);
  part.joint_b = kChest;
  Blob grown = part.shape;
  grown.ra *= grow.x;
  grown.rb *= grow.y;
  part.morphs.push_back({target, grown});
  return part;
}

void Add(BuiltMesh& m, const Part& part) { AddPart(m, part); }
// Takes the left piece and adds its mirror image after it, morphs and all as Mirrored makes them.
// Pieces on the middle line go through Add, or they would be there twice.
void Both(BuiltMesh& m, const Ctx& c, const Part& left) {
  AddPart(m, left);
  AddPart(m, Mirrored(left, c.mirror));
}

glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }

// Female slots, as the woman presets fill them.
enum WomanSlot { kSkin, kTop, kBottom, kTrim, kUnder, kLeather, kPads, kWhite };
// Indexes into the target names of the woman's body mesh, in the order Woman() lists them. The
// hair mesh has a single target of its own, number 0.
enum WomanShape { kUpper, kLower, kLegs, kHands };

glm::vec4 Rgb(float r, float g, float b) { return {r, g, b, 1}; }

struct WomanLook {
  Build build;
  float hand = 1;  // fist size
  bool claws = false;
  bool wraps = false;  // white hand wraps over the fists
  int hair = 0;        // 0 ponytail, 1 spikes, 2 long, 3 bun
};

// The case numbers match the order of the names in Woman(). A field a case leaves out keeps its
// default, as the lasher's fist size stays 1.
WomanLook WomanLookOf(int body) {
  WomanLook l;
  switch (body) {
    case 0:  // brawler: broad shoulders, wrapped fists, a ponytail to lash with
      l.build = {3.9f, 1.35f, 0.55f, 1, 1.15f, 1.1f, 1.1f};
      l.hand = 1.25f;
      l.wraps = true;
      l.hair = 0;
      break;
    case 1:  // talon: slim, long-limbed, claws
      l.build = {4.1f, 1.1f, 0.5f, 1.0f, 1.1f, 0.85f, 0.85f};
      l.hand = 0.9f;
      l.claws = true;
      l.hair = 1;
      break;
    case 2:  // lasher: slim, long flowing hair
      l.build = {4.0f, 1.12f, 0.52f, 1.0f, 1.15f, 0.9f, 0.9f};
      l.hair = 2;
      break;
    default:  // bruiser: big and heavy
      l.build = {3.7f, 1.55f, 0.7f, 1.08f, 1.1f, 1.35f, 1.4f};
      l.hand = 1.35f;
      l.hair = 3;
      break;
  }
  return l;
}

// The head joint sits at the base of the skull: for a head of 1 the centre is 0.85 above it, and a
// ball of radius 0.95 still reaches past the joint to meet the neck. Body, hair and eyes all start
// from this point, which keeps the separate meshes lined up.
glm::vec3 HeadCentre(const Ctx& c, float head) {
  return c.p[kHead] + glm::vec3(0, 0.85f * head, 0.05f);
}

void WomanBody(BuiltMesh& m, const Ctx& c, const WomanLook& l) {
  const Build& b = l.build;
  const float head = b.head;
  const glm::vec3 hc = HeadCentre(c, head);
  Add(m, Piece(Ball(hc, 0.95f * head, {1, 1.05f, 0.95f}), kSkin, kHead, 10, 8));
  Add(m, Seg(c, kNeck, kHead, 0.26f, 0.26f, kSkin));
  // Torso: a top that swells with the upper-body shape, an under layer at the waist.
  Part top = Torso(c, {0.25f, 0.45f}, {0.62f * b.bulk, 0.85f * b.bulk}, {1.15f, 1, 0.75f}, kTop,
                   kUpper, {1.35f, 1.7f});
  Add(m, top);
  Part waist = Seg(c, kHips, kSpine, 0.58f * b.bulk, 0.55f * b.bulk, kUnder);
  waist.shape.squash = {1.1f, 1, 0.8f};
  Add(m, With(waist, kLower, 1.3f));
  Part hips =
      Piece(Ball(c.p[kHips] + glm::vec3(0, -0.1f, 0), 0.78f * b.bulk, {1.15f, 0.75f, 0.85f}),
            kBottom, kHips, 10, 6);
  Add(m, With(hips, kLower, 1.55f));
  Part belt = Piece(Ball(c.p[kHips] + glm::vec3(0, 0.32f, 0), 0.72f * b.bulk, {1.2f, 0.2f, 0.95f}),
                    kLeather, kHips, 10, 4);
  Add(m, With(belt, kLower, 1.6f));  // stays over the hips as they grow
  Part buckle = Piece(Ball(c.p[kHips] + glm::vec3(0, 0.32f, 0.68f * b.bulk), 0.2f, {1.3f, 1, 0.5f}),
                      kTrim, kHips, 6, 4);
  // Growing alone would leave the buckle's centre in place while the belt swallows it. The belt's
  // front goes from 0.72 * 0.95 = 0.684 to 0.684 * 1.6 = 1.094 times the bulk, so the buckle moves
  // by 0.43, from 0.68 to 1.11.
  buckle.morphs.push_back({kLower, Moved(Grow(buckle.shape, 1.3f), {0, 0, 0.43f * b.bulk})});
  Add(m, buckle);
  // Arms.
  Part upper = Seg(c, kUpperArmL, kForeArmL, 0.3f, 0.25f, kSkin);
  Both(m, c, With(upper, kUpper, 1.45f));
  Part pad = Piece(
      Ball(c.p[kUpperArmL] + glm::vec3(0.05f, 0.12f, 0), 0.48f * b.bulk, {1.1f, 0.75f, 1.05f}),
      kPads, kUpperArmL, 8, 6);
  // The same shape widens the top's shoulders by 1.7, so the pad also moves outwards and a little
  // up to stay on the outside of them.
  pad.morphs.push_back({kUpper, Moved(Grow(pad.shape, 1.6f), {0.35f, 0.1f, 0})});
  Both(m, c, pad);
  Part fore = Seg(c, kForeArmL, kHandL, 0.25f, 0.21f, kSkin);
  Both(m, c, With(fore, kHands, 1.5f));
  // Covers the forearm from 55% to 92% of its length. The arm thins from 0.25 to 0.21, so it is
  // 0.228 where the bracer starts with 0.27. Growing by 1.55 against the arm's 1.5 keeps it on the
  // outside.
  Part bracer = Piece({Lerp(c.p[kForeArmL], c.p[kHandL], 0.55f),
                       Lerp(c.p[kForeArmL], c.p[kHandL], 0.92f),
                       0.27f * c.limb,
                       0.25f * c.limb,
                       glm::vec3(1),
                       {0, 0, 1}},
                      kTrim, kForeArmL, 8, 4);
  Both(m, c, With(bracer, kHands, 1.55f));
  const glm::vec3 hand_dir = glm::normalize(c.p[kHandL] - c.p[kForeArmL]);
  // The centre lies a little less than one radius beyond the wrist, so the ball overlaps the
  // forearm's end. With a hand of 1.25 it is 0.425 out with a radius of 0.45.
  Part fist = Piece(Ball(c.p[kHandL] + hand_dir * 0.34f * l.hand, 0.36f * l.hand, {0.9f, 1.1f, 1}),
                    l.wraps ? kWhite : kSkin, kHandL, 8, 6);
  // Clawed hands keep their fist size, since there the hands shape goes into the claws.
  if (!l.claws) With(fist, kHands, 1.7f);
  Both(m, c, fist);
  if (l.claws) {
    // Three claws per hand along the fingers; the hands shape shoots them out.
    for (float spread : {-0.14f, 0.0f, 0.14f}) {
      const glm::vec3 root = c.p[kHandL] + hand_dir * 0.5f + glm::vec3(spread, 0, 0.08f);
      Part claw = Piece({root, root + hand_dir * 0.55f, 0.11f, 0.02f, glm::vec3(1), {0, 0, 1}},
                        kTrim, kHandL, 5, 4);
      Blob grown = claw.shape;
      // Moves the tip end and not the root, so the claw lengthens out of the fist instead of
      // sliding off it. The offset runs along the hand, like the claw itself.
      grown.b += hand_dir * (100 * kClawReachPerWeight);
      grown.ra *= 1.6f;
      claw.morphs.push_back({kHands, grown});
      Both(m, c, claw);
    }
  }
  // Legs: leggings with knee pads.
  Part thigh = Seg(c, kThighL, kShinL, 0.42f, 0.3f, kUnder);
  // Two targets act on the thigh. Each morph is made from the resting shape and not from the
  // other, so neither carries the other's growth.
  thigh.morphs.push_back({kLower, Grow(thigh.shape, 1.25f)});
  thigh.morphs.push_back({kLegs, Grow(thigh.shape, 1.3f)});
  Both(m, c, thigh);
  Part shin = Seg(c, kShinL, kFootL, 0.3f, 0.2f, kUnder);
  Both(m, c, With(shin, kLegs, 1.45f));
  Part knee = Piece(Ball(c.p[kShinL] + glm::vec3(0, 0.05f, 0.22f), 0.26f * c.limb, {1, 1.1f, 0.7f}),
                    kPads, kShinL, 6, 4);
  // The shin's upper end grows from 0.3 to 0.435 of the limb scale with this shape, so the pad
  // moves 0.12 forward as well as growing, to stay in front of the knee.
  knee.morphs.push_back({kLegs, Moved(Grow(knee.shape, 1.5f), {0, 0, 0.12f})});
  Both(m, c, knee);
  // Face: big eye whites (the irises are their own mesh) and a gem on the hairline.
  for (float s : {1.0f, -1.0f}) {
    Add(m, Piece(Ball(hc + glm::vec3(s * 0.36f * head, 0.02f, 0.78f * head), 0.25f * head,
                      {1, 1.2f, 0.5f}),
                 kWhite, kHead, 6, 4));
  }
  Add(m, Piece(Ball(hc + glm::vec3(0, 0.85f * head, 0.7f * head), 0.22f, {1.8f, 0.7f, 0.6f}), kTrim,
               kHead, 6, 4));
}

// Fills a mesh with one slot and one target, both number 0. The morphs are whole shapes for the
// full target, not offsets, so each one repeats the root end `a` where the hair must stay
// attached.
void WomanHair(BuiltMesh& m, const Ctx& c, const WomanLook& l) {
  const float head = l.build.head;
  const glm::vec3 hc = HeadCentre(c, head);
  // Set back and up from the head's centre so that the face stays bare. For a head of 1 the cap's
  // front is at -0.26 + 1.02 = 0.76, and at 0.88 when grown by 1.12, behind the face's 0.95 * 0.95
  // = 0.90.
  Part cap =
      Piece(Ball(hc + glm::vec3(0, 0.3f * head, -0.26f * head), 1.0f * head, {1.06f, 1, 1.02f}), 0,
            kHead, 10, 8);
  Add(m, With(cap, 0, 1.12f));
  switch (l.hair) {
    case 0: {  // ponytail from the crown
      const glm::vec3 a = hc + glm::vec3(0, 0.55f, -0.85f);
      Part tail = Piece({a, a + glm::vec3(0, -1.6f, -0.55f), 0.34f, 0.16f, glm::vec3(1), {0, 0, 1}},
                        0, kHead, 8, 6);
      // The root follows the head and the tip the neck, so the tail does not turn stiffly with the
      // head.
      tail.joint_b = kNeck;
      tail.morphs.push_back(
          {0, {a, a + glm::vec3(0, -3.6f, -0.9f), 0.48f, 0.26f, glm::vec3(1), {0, 0, 1}}});
      Add(m, tail);
      break;
    }
    case 1:  // swept-back spikes
      for (int i = 0; i < 5; ++i) {
        // The five roots lie at x from -0.64 to 0.64 in steps of 0.32. The outer ones also sit
        // lower, at 0.45 - 0.64 * 0.3 = 0.258 above the centre, following the curve of the skull.
        const float x = (i - 2) * 0.32f;
        const glm::vec3 a = hc + glm::vec3(x, 0.45f - std::abs(x) * 0.3f, -0.6f);
        const glm::vec3 dir = glm::normalize(glm::vec3(x * 0.6f, 0.35f, -1));
        // `dir` has length 1, so the factors are the spike's length: 1 at rest and 2 when grown.
        // These spikes run mostly along z, and their last vector is y where the upright pieces use
        // z.
        Part spike =
            Piece({a, a + dir * 1.0f, 0.3f, 0.03f, glm::vec3(1), {0, 1, 0}}, 0, kHead, 6, 4);
        spike.morphs.push_back({0, {a, a + dir * 2.0f, 0.38f, 0.04f, glm::vec3(1), {0, 1, 0}}});
        Add(m, spike);
      }
      break;
    case 2: {  // long hair down the back
      const glm::vec3 a = hc + glm::vec3(0, 0.2f, -0.55f);
      Part hair = Piece({a,
                         c.p[kChest] + glm::vec3(0, -0.1f, -0.95f),
                         0.9f * head,
                         0.62f,
                         {1.1f, 1, 0.5f},
                         {0, 0, 1}},
                        0, kHead, 10, 6);
      hair.joint_b = kChest;
      // The grown hair ends at the hips joint instead of the chest, so its length follows the
      // build's torso rather than a fixed distance.
      hair.morphs.push_back({0,
                             {a,
                              c.p[kHips] + glm::vec3(0, -1.3f, -1.1f),
                              1.05f * head,
                              0.85f,
                              {1.1f, 1, 0.5f},
                              {0, 0, 1}}});
      Add(m, hair);
      for (float s : {1.0f, -1.0f}) {  // side locks framing the face
        const glm::vec3 la = hc + glm::vec3(s * 0.85f * head, 0.1f, 0.1f);
        Part lock = Piece(
            {la, la + glm::vec3(s * 0.1f, -1.2f, -0.05f), 0.24f, 0.14f, glm::vec3(1), {0, 0, 1}}, 0,
            kHead, 6, 4);
        lock.morphs.push_back(
            {0,
             {la, la + glm::vec3(s * 0.2f, -2.2f, -0.1f), 0.3f, 0.18f, glm::vec3(1), {0, 0, 1}}});
        Add(m, lock);
      }
      break;
    }
    default: {  // a bun on top
      Part bun = Piece(Ball(hc + glm::vec3(0, 1.0f * head, -0.35f), 0.42f), 0, kHead, 8, 6);
      // The radius grows from 0.42 to 0.672, which alone would push the bun 0.252 down into the
      // head. Lifting it by 0.3 makes up for that, so it grows upwards.
      bun.morphs.push_back({0, Moved(Grow(bun.shape, 1.6f), {0, 0.3f, 0})});
      Add(m, bun);
      break;
    }
  }
}

// The irises, on their own mesh so that they have a slot to themselves.
void WomanEyes(BuiltMesh& m, const Ctx& c, const WomanLook& l) {
  const float head = l.build.head;
  const glm::vec3 hc = HeadCentre(c, head);
  for (float s : {1.0f, -1.0f}) {
    // Set just in front of the whites from WomanBody: for a head of 1 the iris reaches 0.86 + 0.16
    // * 0.45 = 0.932 forward, the white 0.78 + 0.25 * 0.5 = 0.905. Moving one without the other
    // can hide the iris.
    Add(m, Piece(Ball(hc + glm::vec3(s * 0.36f * head, 0.0f, 0.86f * head), 0.16f * head,
                      {1, 1.25f, 0.45f}),
                 0, kHead, 6, 4));
  }
}

// The shoe mesh is opened without targets, so its pieces must not carry morphs.
void WomanShoes(BuiltMesh& m, const Ctx& c) {
  const glm::vec3 ankle = c.p[kFootL];
  Part boot = Piece({ankle + glm::vec3(0, -0.15f, -0.1f),
                     ankle + glm::vec3(0, -0.22f, 0.55f),
                     0.27f * c.limb,
                     0.25f * c.limb,
                     {1.1f, 0.85f, 1},
                     {0, 1, 0}},
                    0, kFootL, 8, 6);
  Both(m, c, boot);
  // The boot's shaft, up from the ankle. Its 0.24 is wider than the 0.2 the shin ends with, and
  // both are scaled by c.limb.
  Both(m, c,
       Piece({ankle + glm::vec3(0, -0.1f, 0),
              ankle + glm::vec3(0, 0.45f, 0),
              0.24f * c.limb,
              0.25f * c.limb,
              glm::vec3(1),
              {0, 0, 1}},
             0, kFootL, 8, 4));
}

}  // namespace

// `body` must be 0 to 3, as it indexes the names directly. The same number picks the look, the
// style and the guard, so a new body has to be added in all of them.
Figure Woman(int body, bool far) {
  static const char* kNames[] = {"Brawler", "Talon", "Lasher", "Bruiser"};
  const WomanLook l = WomanLookOf(body);
  Figure f;
  f.name = kNames[body];
  f.build = l.build;
  f.style = body == 1   ? Style::kClaw
            : body == 3 ? Style::kSlam
            : body == 2 ? Style::kWhip
                        : Style::kPunch;
  f.guard = body == 0 || body == 3;
  Ctx c{JointPositions(l.build)};
  // c.limb is thicker than the build's own limb by 1.2. Pieces scaled by one and pieces scaled by
  // the other differ by that factor, which matters when one has to cover the other.
  c.limb = 1.2f * l.build.limb;
  c.far = far;  // chunky limbs read at phone size
  // The eight names and colours follow WomanSlot and the four targets follow WomanShape.
  // Reordering a list without its enum would paint or morph the wrong pieces.
  BuiltMesh bodym = NewMesh(
      c, "Body", {"skin", "top", "bottom", "trim", "under", "leather", "pads", "white"},
      {Rgb(.95f, .78f, .66f), Rgb(.62f, .22f, .22f), Rgb(.62f, .22f, .22f), Rgb(.45f, .46f, .48f),
       Rgb(.1f, .1f, .11f), Rgb(.4f, .26f, .15f), Rgb(.45f, .46f, .48f), Rgb(.94f, .94f, .92f)},
      {"boobs", "buttocks", "legs", "hands"});
  WomanBody(bodym, c, l);
  BuiltMesh hair = NewMesh(c, "Hair", {"hair"}, {Rgb(.62f, .16f, .06f)}, {"hair_blend"});
  WomanHair(hair, c, l);
  BuiltMesh eyes = NewMesh(c, "Eyes", {"eye"}, {Rgb(.2f, .45f, .9f)}, {});
  WomanEyes(eyes, c, l);
  BuiltMesh shoes = NewMesh(c, "Shoes", {"shoes"}, {Rgb(.08f, .08f, .09f)}, {});
  WomanShoes(shoes, c);
  f.meshes = {std::move(bodym), std::move(hair), std::move(eyes), std::move(shoes)};
  return f;
}

namespace {

// Male slots, as the man presets fill them; 7, 8 and 9 also feed the second mesh.
enum ManSlot {
  kMSkin,
  kMTop,
  kMPants,
  kMLeather,
  kMHair,
  kMForearm,
  kMHands,
  kMTrim,
  kMAccent,
  kMDark
};

// The case numbers match the order of the names in Man().
Build ManBuild(int body) {
  switch (body) {
    case 0:
      return {3.6f, 1.3f, 0.6f, 1.0f, 1.1f, 1.1f, 1.25f};  // thug: stocky
    case 1:
      return {3.9f, 1.45f, 0.55f, 1.05f, 1.05f, 1.05f, 1.1f};  // boxer: V-shaped
    case 2:
      return {3.5f, 1.75f, 0.75f, 1.15f, 0.95f, 1.5f, 1.6f};  // brute: huge, small head
    default:
      return {4.3f, 1.15f, 0.5f, 1.05f, 1.05f, 0.85f, 0.85f};  // thrower: tall and lean
  }
}

// The men have one target, number 0, and every morph here feeds it. The factors differ by region:
// the upper arms grow by 1.6 and the shoulders by 1.55, but the thighs by 1.25 and the hips by
// 1.15, so the figure gets top-heavy as it grows.
void ManBody(BuiltMesh& m, const Ctx& c, const Build& b, int body) {
  const glm::vec3 hc = HeadCentre(c, b.head);
  Add(m, Piece(Ball(hc, 0.92f * b.head, {1, 1.08f, 0.95f}), kMSkin, kHead, 10, 8));
  Part neck = Seg(c, kNeck, kHead, 0.32f, 0.3f, kMSkin);
  Add(m, With(neck, 0, 1.5f));
  Part chest = Torso(c, {0.1f, 0.5f}, {0.7f * b.bulk, 0.95f * b.bulk}, {1.15f, 0.55f, 0.72f}, kMTop,
                     0, {1.3f, 1.55f});
  Add(m, chest);
  Part hips = Piece(Ball(c.p[kHips], 0.8f * b.bulk, {1.1f, 0.8f, 0.85f}), kMPants, kHips, 10, 6);
  Add(m, With(hips, 0, 1.15f));
  Part belt =
      Piece(Ball(c.p[kHips] + glm::vec3(0, 0.35f, 0), 0.76f * b.bulk, {1.18f, 0.22f, 0.92f}),
            kMLeather, kHips, 10, 4);
  Add(m, With(belt, 0, 1.2f));
  Part buckle = Piece(Ball(c.p[kHips] + glm::vec3(0, 0.35f, 0.7f * b.bulk), 0.22f, {1.4f, 1, 0.5f}),
                      kMTrim, kHips, 6, 4);
  // Moves without growing. The belt's front goes from 0.76 * 0.92 = 0.70 to 0.84 times the bulk
  // when grown by 1.2, and the buckle goes from 0.7 to 0.85 with it.
  buckle.morphs.push_back({0, Moved(buckle.shape, {0, 0, 0.15f * b.bulk})});
  Add(m, buckle);
  Part upper = Seg(c, kUpperArmL, kForeArmL, 0.36f, 0.3f, kMSkin);
  Both(m, c, With(upper, 0, 1.6f));
  Part fore = Seg(c, kForeArmL, kHandL, 0.3f, 0.27f, kMForearm);
  Both(m, c, With(fore, 0, 1.45f));
  const glm::vec3 hand_dir = glm::normalize(c.p[kHandL] - c.p[kForeArmL]);
  const bool gloves = body == 1;
  const float hand = gloves ? 0.58f : 0.4f;
  // `hand` is both the radius and the distance from the wrist, so the fist starts about at the
  // wrist joint whatever its size. Gloves are larger, 0.58 against 0.4, and take the accent slot
  // instead of the hands slot.
  Part fist = Piece(Ball(c.p[kHandL] + hand_dir * hand, hand, {0.95f, 1.05f, 1}),
                    gloves ? kMAccent : kMHands, kHandL, 8, 6);
  Both(m, c, With(fist, 0, 1.3f));
  Part thigh = Seg(c, kThighL, kShinL, 0.45f, 0.34f, kMPants);
  Both(m, c, With(thigh, 0, 1.25f));
  Part shin = Seg(c, kShinL, kFootL, 0.34f, 0.26f, kMPants);
  Both(m, c, With(shin, 0, 1.2f));
  const glm::vec3 ankle = c.p[kFootL];
  // These radii use b.limb and not c.limb. The shin ends at 0.26 * 1.2 = 0.312 times b.limb, so
  // the boot's 0.32 is just wide enough to cover it at rest.
  Both(m, c,
       Piece({ankle + glm::vec3(0, -0.12f, -0.12f),
              ankle + glm::vec3(0, -0.2f, 0.6f),
              0.32f * b.limb,
              0.3f * b.limb,
              {1.1f, 0.85f, 1},
              {0, 1, 0}},
             kMLeather, kFootL, 8, 6));
  // Hair, headwear and the face's dark marks.
  const float h = b.head;
  // The head has no morph, so the pieces fixed to it need none either. The sash in the last case
  // lies on the chest and does.
  switch (body) {
    case 0:  // beanie
      Add(m, Piece(Ball(hc + glm::vec3(0, 0.3f * h, -0.08f), 0.96f * h, {1.04f, 0.85f, 1.04f}),
                   kMAccent, kHead, 10, 6));
      Add(m, Piece(Ball(hc + glm::vec3(0, -0.55f * h, 0.6f * h), 0.42f * h, {1.5f, 0.7f, 0.8f}),
                   kMHair, kHead, 8, 4));  // beard
      break;
    case 1:  // flat-top and headband
      Add(m, Piece(Ball(hc + glm::vec3(0, 0.45f * h, -0.1f), 0.9f * h, {1.02f, 0.8f, 1.02f}),
                   kMHair, kHead, 10, 6));
      // The band's 0.95 * 1.02 = 0.97 stands out from both the hair, 0.92, and the head, 0.92.
      Add(m, Piece(Ball(hc + glm::vec3(0, 0.35f * h, 0), 0.95f * h, {1.02f, 0.2f, 1.02f}), kMAccent,
                   kHead, 10, 4));
      break;
    case 2:  // mohawk
      Add(m, Piece({hc + glm::vec3(0, 0.7f * h, 0.5f * h),
                    hc + glm::vec3(0, 0.75f * h, -0.7f * h),
                    0.32f,
                    0.28f,
                    {0.45f, 1, 1.5f},
                    {0, 1, 0}},
                   kMHair, kHead, 8, 4));
      Add(m, Piece(Ball(hc + glm::vec3(0, -0.05f, 0.82f * h), 0.3f, {1.8f, 0.4f, 0.5f}), kMDark,
                   kHead, 6, 4));  // brow
      // The brute's eyes are part of the body because his second mesh is the armour, and Man()
      // gives him no eye mesh.
      for (float s : {1.0f, -1.0f}) {
        Add(m, Piece(Ball(hc + glm::vec3(s * 0.3f * h, -0.2f * h, 0.85f * h), 0.12f), kMDark, kHead,
                     6, 4));  // eyes
      }
      Add(m, Piece(Ball(hc + glm::vec3(0, -0.5f * h, 0.7f * h), 0.32f * h, {1.6f, 0.6f, 0.8f}),
                   kMAccent, kHead, 8, 4));  // jaw guard
      break;
    default: {  // dark bandana with its tails, a scarf, and a sash for the throwing stones
      Add(m, Piece(Ball(hc + glm::vec3(0, 0.3f * h, -0.06f), 0.97f * h, {1.03f, 0.8f, 1.04f}),
                   kMHair, kHead, 10, 6));
      Add(m, Piece({hc + glm::vec3(0, 0.2f * h, -0.9f * h),
                    hc + glm::vec3(0.15f, -0.6f, -1.3f * h),
                    0.2f,
                    0.1f,
                    glm::vec3(1),
                    {0, 0, 1}},
                   kMHair, kHead, 6, 4));
      Add(m, Piece(Ball(c.p[kNeck] + glm::vec3(0, 0.05f, 0.05f), 0.5f, {1.1f, 0.45f, 1.05f}),
                   kMAccent, kNeck, 8, 4));
      // Runs from the left of the chest to the right hip across the front. The chest swells with
      // the same target, so the morph brings the sash forward as well as thickening it.
      Part sash = Piece({c.p[kChest] + glm::vec3(0.75f, 0.6f, 0.62f * b.bulk),
                         c.p[kHips] + glm::vec3(-0.7f, 0.3f, 0.62f * b.bulk),
                         0.17f,
                         0.17f,
                         {1, 1, 0.5f},
                         {0, 0, 1}},
                        kMDark, kChest, 6, 4);
      sash.joint_b = kSpine;
      sash.morphs.push_back({0, Moved(Grow(sash.shape, 1.2f), {0, 0, 0.3f * b.bulk})});
      Add(m, sash);
      break;
    }
  }
  Add(m, Piece(Ball(hc + glm::vec3(0, -0.45f * h, 0.84f * h), 0.2f * h, {1.4f, 0.35f, 0.5f}),
               kMDark, kHead, 6, 4));  // mouth
  for (float s : {1.0f, -1.0f}) {
    Add(m, Piece(Ball(hc + glm::vec3(s * 0.9f * h, -0.05f, -0.05f), 0.2f * h, {0.5f, 1, 0.8f}),
                 kMHands, kHead, 6, 4));  // ears
  }
  // Placed from the neck but tied to the chest joint, so it moves with the torso and not with the
  // head.
  Part collar =
      Piece(Ball(c.p[kNeck] + glm::vec3(0, -0.15f, 0), 0.45f * b.bulk, {1.2f, 0.25f, 1.1f}), kMTrim,
            kChest, 8, 4);
  Add(m, With(collar, 0, 1.45f));
  if (body == 3) {  // the throwing arm's wrist wrap
    // Grows by the forearm's own factor of 1.45, so it keeps its fit on the arm.
    Part wrap = Piece({Lerp(c.p[kForeArmL], c.p[kHandL], 0.6f),
                       c.p[kHandL],
                       0.31f,
                       0.29f,
                       glm::vec3(1),
                       {0, 0, 1}},
                      kMTrim, kForeArmL, 8, 4);
    Both(m, c, With(wrap, 0, 1.45f));
  }
}

// The slot numbers for pupils and brows are parameters because the thrower's eye mesh lists these
// two in the opposite order to the other men's. The whites are slot 0 in both.
void ManEyes(BuiltMesh& m, const Ctx& c, const Build& b, int pupil_slot, int brow_slot) {
  const float h = b.head;
  const glm::vec3 hc = HeadCentre(c, h);
  for (float s : {1.0f, -1.0f}) {
    const glm::vec3 e = hc + glm::vec3(s * 0.32f * h, -0.02f, 0.8f * h);
    Add(m, Piece(Ball(e, 0.2f * h, {1, 1.1f, 0.5f}), 0, kHead, 6, 4));
    // Set 0.09 ahead of the white's centre: for a head of 1 the pupil reaches 0.09 + 0.11 * 0.45 =
    // 0.14 forward and the white 0.1, so the pupil shows.
    Add(m, Piece(Ball(e + glm::vec3(0, 0, 0.09f), 0.11f * h, {1, 1.2f, 0.45f}), pupil_slot, kHead,
                 6, 4));
    // `s` mirrors the slope, so on either side the inner end is the higher one, 0.3 above the eye
    // against 0.22.
    Part brow = Piece({e + glm::vec3(-s * 0.2f, 0.3f, 0.05f),
                       e + glm::vec3(s * 0.2f, 0.22f, 0.05f),
                       0.07f,
                       0.07f,
                       {1, 1, 0.6f},
                       {0, 0, 1}},
                      brow_slot, kHead, 5, 4);
    Add(m, brow);
  }
}

void BruteArmour(BuiltMesh& m, const Ctx& c, const Build& b) {
  // A leather harness across the chest, shoulder plates in the outfit colour, dark straps
  // and trim spikes: the second mesh's slots 0 to 3. It has no body shape of its own, so it
  // sits where a mid-level bulk puts the shoulders.
  Part strap = Piece({c.p[kChest] + glm::vec3(0.95f, 0.75f, 0.7f * b.bulk),
                      c.p[kSpine] + glm::vec3(-0.8f, -0.3f, 0.72f * b.bulk),
                      0.16f,
                      0.16f,
                      {1, 1, 0.5f},
                      {0, 0, 1}},
                     0, kChest, 6, 4);
  strap.joint_b = kSpine;
  Add(m, strap);
  // The plate and the spikes both start from this point, so moving it shifts the shoulder armour
  // as one.
  const glm::vec3 top = c.p[kUpperArmL] + glm::vec3(0.3f, 0.3f, 0);
  Part plate = Piece(Ball(top, 0.72f, {1.15f, 0.65f, 1.1f}), 1, kUpperArmL, 10, 6);
  Both(m, c, plate);
  // At 55% of its length the upper arm has a radius of (0.36 - 0.06 * 0.55) * 1.2 = 0.392 times
  // b.limb, so 0.4 just clears it.
  Part band = Piece(Ball(Lerp(c.p[kUpperArmL], c.p[kForeArmL], 0.55f), 0.4f * b.limb, {1, 0.3f, 1}),
                    2, kUpperArmL, 8, 4);
  Both(m, c, band);
  // Three spikes in a row from back to front on each shoulder. The outer two also lean away from
  // the middle one, their tips 0.35 * 0.4 = 0.14 further along z than their roots.
  for (float dz : {-0.35f, 0.0f, 0.35f}) {
    const glm::vec3 a = top + glm::vec3(0.1f, 0.35f, dz);
    Part spike =
        Piece({a, a + glm::vec3(0.25f, 0.55f, dz * 0.4f), 0.14f, 0.02f, glm::vec3(1), {0, 0, 1}}, 3,
              kUpperArmL, 5, 4);
    Both(m, c, spike);
  }
}

}  // namespace

// `body` must be 0 to 3, as it indexes the names directly. Each man gets two meshes: the body, and
// then either the armour or the eyes.
Figure Man(int body, bool far) {
  static const char* kNames[] = {"Thug", "Boxer", "Brute", "Thrower"};
  Figure f;
  f.name = kNames[body];
  f.build = ManBuild(body);
  f.style = body == 3 ? Style::kThrow : body == 2 ? Style::kSlam : Style::kPunch;
  f.guard = body == 1;
  Ctx c{JointPositions(f.build)};
  c.limb = 1.2f * f.build.limb;
  c.far = far;
  // The ten names and colours follow ManSlot, and "val" is the target 0 that ManBody's morphs
  // feed.
  BuiltMesh bodym = NewMesh(
      c, "Body",
      {"skin", "top", "pants", "leather", "hair", "forearms", "hands", "trim", "accent", "dark"},
      {Rgb(.95f, .78f, .66f), Rgb(.46f, .46f, .48f), Rgb(.46f, .46f, .48f), Rgb(.4f, .26f, .15f),
       Rgb(.1f, .1f, .11f), Rgb(.95f, .78f, .66f), Rgb(.95f, .78f, .66f), Rgb(.45f, .46f, .48f),
       Rgb(.46f, .46f, .48f), Rgb(.1f, .1f, .11f)},
      {"val"});
  ManBody(bodym, c, f.build, body);
  f.meshes.push_back(std::move(bodym));
  const glm::vec4 white = Rgb(.95f, .95f, .93f), dark = Rgb(.1f, .1f, .11f),
                  brow = Rgb(.25f, .16f, .1f);
  if (body == 2) {
    BuiltMesh addite =
        NewMesh(c, "Addite", {"harness", "plates", "straps", "spikes"},
                {Rgb(.4f, .26f, .15f), Rgb(.27f, .49f, .27f), dark, Rgb(.45f, .46f, .48f)}, {});
    BruteArmour(addite, c, f.build);
    f.meshes.push_back(std::move(addite));
  } else if (body == 3) {
    BuiltMesh eyes = NewMesh(c, "Eyes", {"white", "brows", "pupils"}, {white, brow, dark}, {});
    // Pupils in slot 2 and brows in slot 1, matching the names just above. The colours are in that
    // order too, so names, colours and these two numbers have to change together.
    ManEyes(eyes, c, f.build, 2, 1);
    f.meshes.push_back(std::move(eyes));
  } else {
    BuiltMesh eyes = NewMesh(c, "Eyes", {"white", "pupils", "brows"}, {white, dark, brow}, {});
    ManEyes(eyes, c, f.build, 1, 2);
    f.meshes.push_back(std::move(eyes));
  }
  return f;
}

}  // namespace figures
