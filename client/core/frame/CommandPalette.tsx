import { useId, useMemo, useRef, useState } from "react";
import type { KeyboardEvent } from "react";
import { useI18n } from "../i18n/I18nProvider";
import { formattingLocale } from "../i18n/locale";
import { Dialog } from "../ui/Dialog";
import type { Command } from "./commands";
import { Icon } from "./Icon";
import { displayShortcut } from "./shortcuts";
import type { ModKey } from "./shortcuts";

export interface CommandPaletteProps {
  commands: readonly Command[];
  mod: ModKey;
  onRun(commandId: string): void;
  onClose(): void;
}

/** Commands whose label in the current language contains the query. */
export function filterCommands(
  commands: readonly Command[],
  query: string,
  label: (command: Command) => string,
  locale: string,
): Command[] {
  const needle = query.trim().toLocaleLowerCase(locale);
  if (needle === "") return [...commands];
  return commands.filter((command) => label(command).toLocaleLowerCase(locale).includes(needle));
}

export function CommandPalette({ commands, mod, onRun, onClose }: CommandPaletteProps) {
  const { t, locale } = useI18n();
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const listId = useId();

  const shown = useMemo(
    () =>
      filterCommands(commands, query, (command) => t(command.labelKey), formattingLocale(locale)),
    [commands, query, t, locale],
  );
  const current = shown[Math.min(selected, shown.length - 1)];

  function run(command: Command | undefined) {
    if (!command) return;
    onClose();
    onRun(command.id);
  }

  function onKeyDown(event: KeyboardEvent<HTMLDialogElement>) {
    // While an input method composes (Marathi, Hindi), Enter and the arrows choose its
    // candidates; the palette acts only on keys that reach the field itself.
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    switch (event.key) {
      case "ArrowDown":
        event.preventDefault();
        setSelected((index) => Math.min(index + 1, Math.max(shown.length - 1, 0)));
        break;
      case "ArrowUp":
        event.preventDefault();
        setSelected((index) => Math.max(Math.min(index, shown.length - 1) - 1, 0));
        break;
      case "Enter":
        event.preventDefault();
        run(current);
        break;
      case "Tab":
        // The field is the dialog's only stop; options are reached with the arrows.
        event.preventDefault();
        input.current?.focus();
        break;
    }
  }

  const optionId = (command: Command) => `${listId}-${command.id}`;

  return (
    <Dialog
      testId="command-palette"
      label={t("desktop.palette.title")}
      className="vx-palette"
      placement="top"
      onCancel={onClose}
      dismissOnBackdrop
      initialFocus={input}
      onKeyDown={onKeyDown}
    >
      <input
        ref={input}
        type="text"
        className="vx-field-control vx-palette__search"
        role="combobox"
        aria-expanded={shown.length > 0}
        aria-controls={shown.length > 0 ? listId : undefined}
        aria-autocomplete="list"
        aria-activedescendant={current ? optionId(current) : undefined}
        aria-label={t("desktop.palette.open")}
        placeholder={t("desktop.palette.placeholder")}
        value={query}
        onChange={(event) => {
          setQuery(event.target.value);
          setSelected(0);
        }}
      />
      {shown.length > 0 ? (
        <ul
          id={listId}
          role="listbox"
          className="vx-palette__list"
          aria-label={t("desktop.palette.title")}
        >
          {shown.map((command, index) => (
            <li
              key={command.id}
              id={optionId(command)}
              role="option"
              aria-selected={command === current}
              className="vx-palette__option"
              data-testid={`cmd-${command.id}`}
              onMouseEnter={() => setSelected(index)}
              onClick={() => run(command)}
            >
              <Icon name={command.id} />
              <span className="vx-palette__label">{t(command.labelKey)}</span>
              {command.shortcut ? (
                <kbd className="vx-palette__shortcut">{displayShortcut(command.shortcut, mod)}</kbd>
              ) : null}
            </li>
          ))}
        </ul>
      ) : (
        <p className="vx-muted vx-palette__empty" role="status">
          {t("desktop.palette.empty")}
        </p>
      )}
    </Dialog>
  );
}
