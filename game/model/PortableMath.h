// Logarithm and arc tangent that give the same bits on every machine. The
// battle's rules (damage reduction, cooldown recovery, the angle between two
// points) feed their results into a replay's state, and the C library's
// log2 and atan2 may differ in the last bit between libms (glibc, musl,
// another architecture's). These use only additions, multiplications and
// divisions, which IEEE 754 rounds alike everywhere; the build forbids
// fused multiply-adds, so each step rounds the same way too.
//
// Both stay within 1e-15 of the exact value (relative, or absolute near
// zero) over their finite domain.
#pragma once

// log2(x): -infinity at 0, not-a-number below 0 and for not-a-number,
// infinity at infinity.
double portableLog2(double x);

// The angle of (x, y) in radians, in [-pi, pi], as std::atan2 gives it for
// finite arguments (signed zeros included); not-a-number when either is.
double portableAtan2(double y, double x);
