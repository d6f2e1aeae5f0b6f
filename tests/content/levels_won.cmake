# Level or stage, a seed the autoplay bot wins it with, and the game time the win needs (with a
# margin). scripts/levels --table prints these lines from a run of the table.
set(FISTLINE_LEVELS_WON
  "L1 1 60"
)
# The few that sanitizer builds play: short wins, among them a boss fight and a stage.
set(FISTLINE_LEVELS_WON_SANITIZED L4 L5 L7 L9 T1)
