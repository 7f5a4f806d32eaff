#!/usr/bin/env python3
"""Runs the command given in a process group of its own, in the same session: as a
shell with job control starts a program in a terminal. Its parent stays outside the
group, so the group is not orphaned and the kernel delivers SIGTSTP to it (it drops
SIGTSTP sent to a group none of whose parents is in the session but outside it, as
can be the case under a CI runner)."""
import os
import sys

os.setpgid(0, 0)
os.execvp(sys.argv[1], sys.argv[1:])
