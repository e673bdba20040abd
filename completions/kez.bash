# bash completion for kez and kez8: the options, the values of the long
# options and file names. Installed as completions/kez and completions/kez8,
# where bash-completion loads it on first use; it also works sourced alone.

_kez_options() {
    local program=$1
    local options="-a -b -c -d -e -h -l -m -n -o -p -s -s+ -v -w -z
        -1 -2 -3 -4 -5 -6 -7 -8 -9
        --align= --context --context= --highlight= --label= --wrap --help --version --"
    # The largest screen is kez's option alone.
    if [[ $program != kez8 ]]; then
        options+=" -y"
    fi
    printf '%s\n' $options
}

# The word being completed, from the start of the line's last word to the
# cursor: readline splits --align=acc at the "=", the options need it whole.
_kez_current_word() {
    local line=${COMP_LINE:0:COMP_POINT}
    printf '%s' "${line##*[[:space:]]}"
}

_kez() {
    local program=${1##*/}
    local word
    word=$(_kez_current_word)
    COMPREPLY=()

    # After "--" every word is a file name: no reply leaves it to readline's
    # own completion of file names (-o default below), which knows quoting.
    local k
    for ((k = 1; k < COMP_CWORD; k++)); do
        if [[ ${COMP_WORDS[k]} == -- ]]; then
            return 0
        fi
    done

    # The values of a long option; readline replaces only what follows the
    # "=" when "=" breaks words, as it does unless the user changed that.
    local values=""
    case $word in
        --align=*) values="accurate windowed" ;;
        --context=*) values="0 1 3 5 10" ;;
        --highlight=*) values="aligned positional none" ;;
        --label=*) return 0 ;;  # any text, a file's name say
    esac
    if [[ -n $values ]]; then
        local prefix=${word%%=*}=
        local value=${word#*=}
        if [[ $COMP_WORDBREAKS == *=* ]]; then
            prefix=""
        fi
        mapfile -t COMPREPLY < <(compgen -P "$prefix" -W "$values" -- "$value")
        return 0
    fi

    if [[ $word == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_kez_options "$program")" -- "$word")
        # A long option that takes a value waits for it after the "=".
        if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
            compopt -o nospace 2>/dev/null
        fi
    fi
    return 0
}

complete -F _kez -o default kez kez8
