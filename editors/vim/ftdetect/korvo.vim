" Korvo scripts of Tavrel.
autocmd BufNewFile,BufRead *.krv setfiletype korvo
