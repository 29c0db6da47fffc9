#include "Fundal/testing/EigenSolvers.h"

template class Eigen::JacobiSVD<Eigen::MatrixXd>;
