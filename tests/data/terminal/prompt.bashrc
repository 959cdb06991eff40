# The settings of tests/data/terminal/bash-prompt.
PS1='user@host:~$ '
HISTFILE=/dev/null
PROMPT_COMMAND='touch "$LEXORA_RECORD.ready"'
bind -x '"\C-x\C-l": printf "[%s]" "$READLINE_LINE" >>"$LEXORA_RECORD"'
echo ghbdtn
