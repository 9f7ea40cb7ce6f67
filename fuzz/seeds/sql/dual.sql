SELECT HEXTORAW('0A0B') B, '' E, q'[x]' FROM DUAL -- fim
