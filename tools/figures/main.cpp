// Writes the player's four female figures and the enemy's four male figures as glTF files,
// with clip lengths and hit moments read from fighters.json.
//   make_figures FIGHTERS_JSON OUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "GltfWrite.h"
#include "scene/FigureLayouts.h"

namespace {

// Reads one body's clip lengths. A missing key or a value that is not a number throws, and main's
// catch turns that into exit code 2.
figures::ClipTimes ReadTimes(const nlohmann::json& clips) {
  figures::ClipTimes t;
  t.idle = clips.at("idle").get<float>();
  t.run = clips.at("run").get<float>();
  t.attack = clips.at("attack").get<float>();
  t.hit = clips.at("hit").get<float>();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_figures FIGHTERS_JSON OUT_DIR\n");
    return 2;
  }
  try {
    std::ifstream in(argv[1]);
    // A file that could not be opened reaches the parser as empty input, so it is reported by the
    // catch below like malformed JSON.
    const nlohmann::json fighters = nlohmann::json::parse(in);
    std::filesystem::create_directories(argv[2]);
    for (bool enemy : {false, true}) {
      const nlohmann::json& bodies = fighters.at(enemy ? "enemy" : "player").at("bodies");
      // Takes at most four bodies a side. A shorter list just yields fewer files.
      for (std::size_t i = 0; i < bodies.size() && i < 4; ++i) {
        const int body = static_cast<int>(i);
        figures::Figure figure = enemy ? figures::Man(body) : figures::Woman(body);
        // Builds the same body a second time with the flag set and keeps its meshes alone; the
        // rest of the figure comes from the first build.
        figure.far_meshes = (enemy ? figures::Man(body, true) : figures::Woman(body, true)).meshes;
        const auto clips = figures::MakeClips(figure, ReadTimes(bodies[i].at("clips")));
        const std::string path =
            (std::filesystem::path(argv[2]) / scene::FigureFileName(enemy, i)).string();
        std::string error;
        // The first failed write ends the run with 1, and files already written stay on disk.
        if (!figures::WriteFigure(figure, clips, path, error)) {
          std::fprintf(stderr, "make_figures: %s\n", error.c_str());
          return 1;
        }
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_figures: %s: %s\n", argv[1], e.what());
    return 2;
  }
  return 0;
}
