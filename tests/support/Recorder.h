/*
 * Lets a test check the order of lifecycle calls, also across objects: recorders given the same
 * journal append to it in the order their hooks run.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace test_support {

using Journal = std::vector<std::string>;

/// Writes "<label>.<Hook>" to a shared journal for every lifecycle call it receives.
class Recorder : public platform::core::Behaviour<Recorder> {
 public:
  Recorder(Journal* journal, std::string label) : journal_(journal), label_(std::move(label)) {}

  const std::string& label() const { return label_; }
  // Changes later entries only; those already written keep the old label.
  void set_label(std::string label) { label_ = std::move(label); }

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* hook) { journal_->push_back(label_ + "." + hook); }

  // Not owned; it must outlive the recorder, as OnDestroy still writes to it.
  Journal* journal_;
  std::string label_;
};

}  // namespace test_support
