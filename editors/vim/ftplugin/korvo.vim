" Vim filetype plugin for Korvo, the script language of Tavrel (*.krv).

if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

let s:cpo_save = &cpo
set cpo&vim

" "//" is the only comment form: gc and similar commands use commentstring, formatting uses comments.
setlocal commentstring=//\ %s
setlocal comments=://
setlocal formatoptions-=t formatoptions+=croql

" % jumps between BEGIN or CASE and its END, and between REPEAT and its UNTIL (matchit).
let b:match_ignorecase = 1
let b:match_words = '\<begin\>\|\<case\>:\<end\>,\<repeat\>:\<until\>'

" The syntax file marks the blocks for folding; they start open.
if !exists('g:korvo_no_folding')
  setlocal foldmethod=syntax foldlevel=99
endif

let b:undo_ftplugin = 'setlocal commentstring< comments< formatoptions< foldmethod< foldlevel<'
      \ . ' | unlet! b:match_ignorecase b:match_words'

let &cpo = s:cpo_save
unlet s:cpo_save
