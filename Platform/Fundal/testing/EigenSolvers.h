// Eigen's SVD of dynamic matrices, which the tests' oracles and the check programs solve with (and
// Eigen's Umeyama fit of points given in them). It is compiled once, in EigenSolvers.cpp
// (FundalEigenSolvers), not in every source that uses it: under the sanitizers each of those sources
// spent most of its compile on it. Eigen's QR decompositions are left to each source: declared here,
// they made the sources that include this header slower to compile, not faster.
// A source that uses Eigen's dense decompositions includes this header instead of <Eigen/Dense>, and its
// target links FundalEigenSolvers.
#pragma once

#include <Eigen/Dense>

extern template class Eigen::JacobiSVD<Eigen::MatrixXd>;
