/*
 * Turns a password into a one-line scrypt text and checks a password against such a text. Writing
 * draws a random salt, derives the hash and joins cost, salt and hash with '$'; checking splits
 * the text, derives again with the salt and cost found in it and compares the results. Both
 * directions share one derivation function and one set of cost limits, so a text written here
 * stays readable here.
 */
#include "inbound/login/HashSenha.h"

#include "platform/core/Exceptions.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace kavro::inbound {
namespace {

constexpr int kSalHashSenha = 16;
constexpr int kTamanhoHashSenha = 32;
// Bounds of an accepted hash text: below, too weak; above, a stored text could stall the check
// (scrypt takes 128 * r * N bytes: at most 128 MiB here).
constexpr int kLnMinimoHashSenha = 10, kLnMaximoHashSenha = 17;
constexpr int kRMaximoHashSenha = 8, kPMaximoHashSenha = 2;

// Composed and decomposed forms of one letter, such as "é" typed as one or two code points, become
// the same bytes; without this the same password could fail from another keyboard or system.
QByteArray bytesSenha(const QString& senha) { return senha.normalized(QString::NormalizationForm_C).toUtf8(); }

// The caller must have checked the cost already: c.ln goes straight into a shift. With ln=15, r=8,
// p=1, n is 32768 and the memory limit is 128 * 8 * 32769 = 33555456 bytes plus 16 MiB of slack;
// OpenSSL fails the call when the limit is too small.
bool derivaHashSenha(const QString& senha, const QByteArray& sal, const CustoHashSenha& c, QByteArray& saida)
{
    QByteArray claro = bytesSenha(senha);
    saida = QByteArray(kTamanhoHashSenha, '\0');
    const quint64 n = quint64(1) << c.ln;
    // scrypt needs 128 * r * N bytes, and a little more
    const quint64 memoria = 128ull * quint64(c.r) * (n + quint64(c.p)) + (quint64(1) << 24);
    const int ok = EVP_PBE_scrypt(claro.constData(), size_t(claro.size()),
                                  reinterpret_cast<const unsigned char*>(sal.constData()), size_t(sal.size()), n,
                                  quint64(c.r), quint64(c.p), memoria,
                                  reinterpret_cast<unsigned char*>(saida.data()), size_t(saida.size()));
    // Wiped before the result is looked at, so a failed derivation clears the clear text too.
    apagaBytes(claro);
    return ok == 1;
}

QByteArray deBase64(const QString& texto, bool& ok)
{
    const auto r = QByteArray::fromBase64Encoding(texto.toLatin1(), QByteArray::Base64Encoding |
                                                                        QByteArray::AbortOnBase64DecodingErrors);
    // An empty text decodes without error to no bytes, so it is turned down separately.
    ok = bool(r) && !texto.isEmpty();
    return r.decoded;
}

QString emBase64(const QByteArray& bytes)
{
    // Padding is left out: the 16-byte salt takes 22 characters and the 32-byte hash 43.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
}

// The three parts must come in this order: "ln=15,r=8,p=1" is read, "r=8,ln=15,p=1" fails on its
// first part. c is filled before the limits are tested, so its values count only when the result
// is true.
bool leCustoHashSenha(const QString& texto, CustoHashSenha& c)
{
    const QStringList partes = texto.split(',');
    if (partes.size() != 3)
        return false;
    const char* nomes[] = {"ln=", "r=", "p="};
    int valores[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!partes[i].startsWith(QLatin1String(nomes[i])))
            return false;
        bool ok = false;
        valores[i] = partes[i].mid(int(qstrlen(nomes[i]))).toInt(&ok);
        if (!ok)
            return false;
    }
    c = {valores[0], valores[1], valores[2]};
    return c.ln >= kLnMinimoHashSenha && c.ln <= kLnMaximoHashSenha && c.r >= 1 && c.r <= kRMaximoHashSenha &&
           c.p >= 1 && c.p <= kPMaximoHashSenha;
}

} // namespace

void apagaBytes(QByteArray& bytes)
{
    // A shared buffer is split first, so the overwrite touches this object's copy and leaves other
    // holders' data intact.
    if (!bytes.isEmpty() && !bytes.isDetached())
        bytes.detach();
    // A plain memset just before the bytes are released could be optimised away; OPENSSL_cleanse
    // is not.
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

QString geraHashSenha(const QString& senha, CustoHashSenha custo)
{
    if (custo.ln < kLnMinimoHashSenha || custo.ln > kLnMaximoHashSenha || custo.r < 1 ||
        custo.r > kRMaximoHashSenha || custo.p < 1 || custo.p > kPMaximoHashSenha)
        throw Error(QStringLiteral("Custo do hash de senha fora dos limites."));
    QByteArray sal(kSalHashSenha, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), sal.size()) != 1)
        throw Error(QStringLiteral("Não foi possível gerar o sal da senha."));
    QByteArray hash;
    if (!derivaHashSenha(senha, sal, custo, hash))
        throw Error(QStringLiteral("Não foi possível calcular o hash da senha."));
    return QStringLiteral("$scrypt$ln=%1,r=%2,p=%3$%4$%5")
        .arg(custo.ln)
        .arg(custo.r)
        .arg(custo.p)
        .arg(emBase64(sal), emBase64(hash));
}

bool confereHashSenha(const QString& senha, const QString& hash)
{
    // The leading '$' yields an empty first part, hence five parts for four visible ones.
    const QStringList partes = hash.split('$');
    // "", "scrypt", cost, salt, hash
    if (partes.size() != 5 || !partes[0].isEmpty() || partes[1] != QLatin1String("scrypt"))
        return false;
    CustoHashSenha custo;
    if (!leCustoHashSenha(partes[2], custo))
        return false;
    bool salOk = false, hashOk = false;
    const QByteArray sal = deBase64(partes[3], salOk);
    const QByteArray esperado = deBase64(partes[4], hashOk);
    // The exact hash length matters: the comparison below reads that many bytes from both buffers.
    if (!salOk || !hashOk || sal.size() < 8 || esperado.size() != kTamanhoHashSenha)
        return false;
    QByteArray calculado;
    if (!derivaHashSenha(senha, sal, custo, calculado))
        return false;
    const bool igual = CRYPTO_memcmp(calculado.constData(), esperado.constData(), size_t(esperado.size())) == 0;
    apagaBytes(calculado);
    return igual;
}

} // namespace kavro::inbound
