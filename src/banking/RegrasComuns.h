#pragma once
// Shorthands of the bank rule classes: the text forms for the slip boxes and the in-place forms
// (Montagem) for the check digits and free fields that the bar code reads.
#include "platform/core/CheckDigits.h"
#include "banking/Montagem.h"
#include "banking/gbCobranca.h"
#include "platform/core/Clock.h"

namespace kavro::banking::regras {

// Fitted to n characters: rightmost n, zeros on the left.
inline QString z(const QString& valor, int n) { return FormatarCampo(valor, n, false, QLatin1Char('0')); }
// Fitted to n characters: first n, blanks on the right.
inline QString esquerdaBrancos(const QString& valor, int n) { return FormatarCampo(valor, n, true, QLatin1Char(' ')); }
// Fitted to n characters: rightmost n, blanks on the left.
inline QString direitaBrancos(const QString& valor, int n) { return FormatarCampo(valor, n, false, QLatin1Char(' ')); }
// Fitted to n characters: first n, zeros on the right.
inline QString esquerdaZeros(const QString& valor, int n) { return FormatarCampo(valor, n, true, QLatin1Char('0')); }

inline bool emBranco(const QString& valor) { return Aparar(valor).isEmpty(); }

// The text without the blanks and control characters at its ends (Aparar of bytes).
inline std::string_view aparado(std::string_view valor)
{
    while (!valor.empty() && static_cast<unsigned char>(valor.front()) <= 0x20)
        valor.remove_prefix(1);
    while (!valor.empty() && static_cast<unsigned char>(valor.back()) <= 0x20)
        valor.remove_suffix(1);
    return valor;
}

// The last two digits of the workstation's current year.
inline QString anoCorrente2() { return z(QString::number(kavro::workstationToday().year()), 2); }
inline Montagem& anoCorrente2(Montagem& m) { return m.numero(static_cast<std::uint64_t>(kavro::workstationToday().year()) % 100, 2); }

inline const TgbCedente& cedente(const TgbTitulo& t) { return t.Cedente; }
inline const TgbContaBancaria& conta(const TgbTitulo& t) { return t.Cedente.ContaBancaria; }

// The correspondent bank of the account, without surrounding blanks; empty when there is none.
inline QString correspondente(const TgbTitulo& t) { return Aparar(conta(t).BancoCorrespondente()); }
inline std::string_view correspondenteUtf8(const TgbTitulo& t) { return aparado(conta(t).BancoCorrespondenteUtf8()); }

// UsoBanco fitted to n when it is not blank; otherwise the caller's value stays.
inline void usoBancoFitado(const TgbTitulo& t, int n, QString& AUsoBanco)
{
    if (!emBranco(conta(t).UsoBanco()))
        AUsoBanco = z(conta(t).UsoBanco(), n);
}

} // namespace kavro::banking::regras
