// The training networks of the installation's TRAINING folder: the table of contents that the
// training start opens, and the lesson networks its link items open. Each lesson links back.
#pragma once
#include <string>
#include <vector>

struct TrainingNetwork {
    const char* file;   // "TOC.NET", ...
    void (*build)();
};
// Every training network, the table of contents first.
const std::vector<TrainingNetwork>& training_networks();

void build_training_contents();
void build_training_branch_lesson();
void build_training_loop_lesson();
