#pragma once
// The shared scripted person, set up as the estimate's tests expect it: a Yes/No question
// left unscripted is answered No, any other box OK, and a rate or distance window left
// unscripted closes with OK on what it starts with.

#include "data/testing/fake_interaction.h"

namespace testing_support {

class FakeUi : public data::testing::RecordingInteraction {
public:
    FakeUi() {
        default_yes_no = data::Answer::no;
        default_answer = data::Answer::ok;
        keep_initial_number = true;
    }
};

}  // namespace testing_support
