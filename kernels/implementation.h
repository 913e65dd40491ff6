// What every implementation defines in its own namespace (field::portable, field::avx2,
// field::avx512), and the table that lists them: included inside that namespace, after
// kernels/kernels.h, so that the signatures stand once. No include guard: each namespace takes
// it once.
bool fieldBlock(const FieldJob& job, std::size_t firstGroup, std::size_t endGroup,
                FieldTally& tally, const KernelSeam* seam);
bool stepsBlock(const StepsJob& job, std::size_t firstGroup, std::size_t endGroup,
                FieldTally& tally, const KernelSeam* seam);
bool colourSteps(const ColourSteps& job, int iy0, int iy1);
void sincos(const double* x, double* s, double* c, std::size_t n);
void sincosAccurate(const double* x, double* s, double* c, std::size_t n);
