# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for quillet-split.

function __quillet_split_profiles
    set -l program (commandline -opc)[1]
    $program --list-profiles 2>/dev/null | string replace -r '\t.*$' ''
end

complete -c quillet-split -l start -x -d 'start of the range (seconds or hh:mm:ss.fff)'
complete -c quillet-split -l end -x -d 'end of the range (seconds or hh:mm:ss.fff)'
complete -c quillet-split -l clips -x -d 'N equal clips'
complete -c quillet-split -l every -x -d 'a clip every S seconds'
complete -c quillet-split -l every-mb -x -d 'clips of N megabytes'
complete -c quillet-split -l profile -x -a '(__quillet_split_profiles)' -d 'output format profile'
complete -c quillet-split -l set -x -a 'video-quality= video-size= frame-rate= aspect= audio-quality= sample-rate=' -d 'one of the profile choices'
complete -c quillet-split -s o -l output-folder -x -a '(__fish_complete_directories)' -d 'where the clips go'
complete -c quillet-split -l jobs -x -d 'clips encoded at once'
complete -c quillet-split -l cut -x -a 'keyframe exact' -d 'how a stream copy is cut'
complete -c quillet-split -l disc-label -x -d 'name of disc images'
complete -c quillet-split -l json -d 'one JSON object per line on standard output'
complete -c quillet-split -l list-profiles -d 'list every shown profile'
complete -c quillet-split -l list-choices -x -a '(__quillet_split_profiles)' -d 'what each --set index means for a profile'
complete -c quillet-split -l version -d 'show the version'
complete -c quillet-split -l split-at -x -a 'scenes black silence' -d 'a clip between each two points found'
complete -c quillet-split -l list-cut-points -d 'print the points found, cut nothing'
complete -c quillet-split -l segment -x -d 'cut this range, START-END=NAME'
complete -c quillet-split -l segments-from -r -F -d 'segments from a cut list'
complete -c quillet-split -l at-chapters -d 'a segment per chapter'
complete -c quillet-split -l export-cuts -r -F -d 'write the planned cuts, cut nothing'
complete -c quillet-split -l plan -d 'print the plan as JSON lines, make nothing'
complete -c quillet-split -l from-plan -r -F -d 'make one unit of a plan'
complete -c quillet-split -l index -x -d 'the unit of the plan to make'
complete -c quillet-split -s h -l help -d 'show the options'
