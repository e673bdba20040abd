# The layers of src/ and the folders each may use besides itself, read by
# scripts/check-layers.sh (includes) and scripts/check-links.sh (the built
# libraries, named with '_' for '/'). CMakeLists.txt links the libraries in
# the same order.
#
#   app
#   screen
#   compare  settings  names  window
#   platform/console
#   platform/system
#   platform/text
platform="platform/text platform/system platform/console"
declare -A allowed=(
    [platform/text]=""
    [platform/system]="platform/text"
    [platform/console]="platform/text platform/system"
    [compare]="$platform"
    [settings]="$platform"
    [names]="$platform"
    [window]="$platform"
    [screen]="$platform compare settings names window"
    [app]="$platform compare settings names window screen"
)
