#pragma once
// Passwords of the logins that the embedded database keeps itself (it has no logins of its own):
// a salted, slow hash per user (scrypt), kept as one text
//   $scrypt$ln=15,r=8,p=1$<salt, base 64>$<hash, base 64>
// The clear password is never stored; the comparison takes the same time whatever bytes differ.
#include <QByteArray>
#include <QString>

namespace kavro::inbound {

struct CustoHashSenha {
    int ln = 15;   // log2 of scrypt's N
    int r = 8;
    int p = 1;
};

// The hash text of a password with a new random salt.
QString geraHashSenha(const QString& senha, CustoHashSenha custo = {});
// True when the password gives the hash text. A malformed hash text, or one whose cost is outside
// the accepted bounds, never confirms.
bool confereHashSenha(const QString& senha, const QString& hash);

// Overwrites the bytes (a copy of a password) before they are freed.
void apagaBytes(QByteArray& bytes);

} // namespace kavro::inbound
