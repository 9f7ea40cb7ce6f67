#pragma once
// Shorthands of the bank rule classes.
#include "banking/CheckDigits.h"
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

// The last two digits of the workstation's current year.
inline QString anoCorrente2() { return z(QString::number(kavro::workstationToday().year()), 2); }

inline const TgbCedente& cedente(const TgbTitulo& t) { return t.Cedente; }
inline const TgbContaBancaria& conta(const TgbTitulo& t) { return t.Cedente.ContaBancaria; }

// The correspondent bank of the account, without surrounding blanks; empty when there is none.
inline QString correspondente(const TgbTitulo& t) { return Aparar(conta(t).BancoCorrespondente); }

// UsoBanco fitted to n when it is not blank; otherwise the caller's value stays.
inline void usoBancoFitado(const TgbTitulo& t, int n, QString& AUsoBanco)
{
    if (!emBranco(conta(t).UsoBanco))
        AUsoBanco = z(conta(t).UsoBanco, n);
}

} // namespace kavro::banking::regras
