#pragma once
// The shared scripted person, set up as the app's tests expect it: a question left
// unscripted is answered No, a number prompt left unscripted keeps its initial number.

#include "data/testing/fake_interaction.h"

namespace apptest {

using data::testing::ProgramEnded;

class FakeInteraction : public data::testing::RecordingInteraction {
public:
    FakeInteraction() {
        default_answer = data::Answer::no;
        keep_initial_number = true;
    }
};

}  // namespace apptest
