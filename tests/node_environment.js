// Linked before a test program built for node: the program sees the environment node was started
// with, as a native program does (Emscripten gives it a fixed one otherwise), so GoogleTest's
// GTEST_SHARD_INDEX and GTEST_TOTAL_SHARDS split the suite between processes.
Module['preRun'] = [() => Object.assign(ENV, process.env)];
