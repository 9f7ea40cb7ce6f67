-- The login confirmation: whether an employee may take a client's return by shipping list, and the
-- logins of the embedded database, which has none of its own (on PostgreSQL each user is a role).
ALTER TABLE KAVRO_RH.FUNCIONARIO ADD PERMITE_CLIENTE_DEV_ROMANEIO NUMBER(1);

-- One row a user of the system (USERNAME of KAVRO.USUARIO, upper case). HASH_SENHA is the salted,
-- slow hash of the password ("$scrypt$ln=..,r=..,p=..$salt$hash"); the clear password is never kept.
CREATE TABLE KAVRO.CREDENCIAL_USUARIO (
  USUARIO VARCHAR2(30) NOT NULL PRIMARY KEY,
  HASH_SENHA VARCHAR2(200) NOT NULL,
  DATA_ALTERACAO TIMESTAMP
);
