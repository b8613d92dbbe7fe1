G:a@b$c?d :e::int SELECT :f FROM :g WHERE :h=:i -- :j
'k:l' "m:n" a[1:2] ?3 :1