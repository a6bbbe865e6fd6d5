#pragma once

// Blocks between single and double precision, one channel at a time. Plain functions, so they get the AVX
// clones too (four samples at a time); each sample is the plain cast.
namespace Sample_Convert
{
void convert (const float* in, double* out, int length) noexcept;
void convert (const double* in, float* out, int length) noexcept;
} // namespace Sample_Convert
