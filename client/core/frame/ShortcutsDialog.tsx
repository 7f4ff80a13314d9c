import { useEffect, useId, useRef } from "react";
import { useI18n } from "../i18n/I18nProvider";
import type { Command } from "./commands";
import { displayShortcut, PALETTE_SHORTCUT } from "./shortcuts";
import type { ModKey } from "./shortcuts";

export interface ShortcutsDialogProps {
  commands: readonly Command[];
  mod: ModKey;
  onClose(): void;
}

export function ShortcutsDialog({ commands, mod, onClose }: ShortcutsDialogProps) {
  const { t } = useI18n();
  const titleId = useId();
  const close = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    close.current?.focus();
    return () => previous?.focus();
  }, []);

  const rows = [
    { id: "palette", label: t("desktop.palette.open"), shortcut: PALETTE_SHORTCUT },
    ...commands.flatMap((command) =>
      command.shortcut
        ? [{ id: command.id, label: t(command.labelKey), shortcut: command.shortcut }]
        : [],
    ),
  ];

  return (
    <div
      className="vx-dialog-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="vx-dialog vx-shortcuts"
        data-testid="shortcuts-help"
        onKeyDown={(event) => {
          if (event.key === "Escape" || event.key === "Tab") {
            event.preventDefault();
            event.stopPropagation();
            if (event.key === "Escape") onClose();
          }
        }}
      >
        <h2 id={titleId} className="vx-dialog-title">
          {t("desktop.shortcuts.title")}
        </h2>
        <dl className="vx-shortcuts__list">
          {rows.map((row) => (
            <div key={row.id} className="vx-shortcuts__row">
              <dt>{row.label}</dt>
              <dd>
                <kbd>{displayShortcut(row.shortcut, mod)}</kbd>
              </dd>
            </div>
          ))}
        </dl>
        <div className="vx-dialog-actions">
          <button
            ref={close}
            type="button"
            className="vx-button vx-button--secondary"
            onClick={onClose}
          >
            {t("desktop.common.close")}
          </button>
        </div>
      </div>
    </div>
  );
}
