import { useId, useRef } from "react";
import { useI18n } from "../i18n/I18nProvider";
import { Dialog } from "../ui/Dialog";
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

  const rows = [
    { id: "palette", label: t("desktop.palette.open"), shortcut: PALETTE_SHORTCUT },
    ...commands.flatMap((command) =>
      command.shortcut
        ? [{ id: command.id, label: t(command.labelKey), shortcut: command.shortcut }]
        : [],
    ),
  ];

  return (
    <Dialog
      testId="shortcuts-help"
      labelledBy={titleId}
      className="vx-shortcuts"
      onCancel={onClose}
      dismissOnBackdrop
      initialFocus={close}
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
    </Dialog>
  );
}
