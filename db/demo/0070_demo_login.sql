-- The demo user's login on the embedded database (the password the README names; only its hash here).
INSERT INTO KAVRO.CREDENCIAL_USUARIO (USUARIO, HASH_SENHA) VALUES ('DEMO', '$scrypt$ln=15,r=8,p=1$BE8iB631KbFpAe6/NgF/Ng$5LTu/tR8l19ppTSQltzzC0bYLinriF5Os1BCN7Sy/Pg');
