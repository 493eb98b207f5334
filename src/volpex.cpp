// volpex: turns a CoCo BASIC program written with labels, long names and
// named constants into a line-numbered program the CoCo loads.
#include "driver/driver.hpp"
#include "io/files.hpp"

int main(int argc, char** argv) {
    vpx::prepare_process();
    return vpx::run_volpex(argc, argv);
}
