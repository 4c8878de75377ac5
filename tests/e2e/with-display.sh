#!/bin/sh
# Runs a command on a virtual X display of its own (1920x1080, scale 1).
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
