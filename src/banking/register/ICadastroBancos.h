#pragma once
// The bank register as the payment forms reach it: "Cadastrar Bancos" shows the register's browse
// modally and frees it; nothing goes in or comes back. The header stands alone: the plug-in's
// composition root installs the register (cadastrarBancos of banking/register/U_Banco.h), tests may
// install a double.
#include "platform/core/Exceptions.h"

#include <QString>
#include <functional>
#include <utility>

class QWidget;

namespace kavro::banking::cadastro {

using AberturaCadastroBancos = std::function<void(QWidget* parent)>;

inline AberturaCadastroBancos& aberturaCadastroBancos()
{
    static AberturaCadastroBancos abertura;
    return abertura;
}

inline void instalaCadastroBancos(AberturaCadastroBancos abertura) { aberturaCadastroBancos() = std::move(abertura); }

// Shows the register modally over the parent and frees it; kavro::Error when none is installed.
inline void abreCadastroBancos(QWidget* parent)
{
    if (!aberturaCadastroBancos())
        throw Error(QStringLiteral("O cadastro de bancos não está disponível nesta instalação."));
    aberturaCadastroBancos()(parent);
}

} // namespace kavro::banking::cadastro
