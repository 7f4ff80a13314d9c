import { useEffect, useId, useRef, useState } from "react";
import type { KeyboardEvent } from "react";
import { useI18n } from "../i18n/I18nProvider";
import type { Account } from "../service";
import { nameInitials } from "./brand";
import type { Command } from "./commands";
import { Icon } from "./Icon";
import type { Member } from "./member";

const MENU_COMMANDS = ["settings", "switchSchool", "signOut"];

export interface AccountMenuProps {
  member: Member;
  /** Null until the account arrives, and after a failed read. */
  account: Account | null;
  commands: readonly Command[];
  onRun(commandId: string): void;
  /** The narrow sidebar: show the initials only. */
  compact?: boolean;
}

export function AccountMenu({
  member,
  account,
  commands,
  onRun,
  compact = false,
}: AccountMenuProps) {
  const { t } = useI18n();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const items = useRef<(HTMLButtonElement | null)[]>([]);
  const menuId = useId();
  const roleLabel = t(`desktop.nav.role.${member.role}`);
  const entries = commands.filter((command) => MENU_COMMANDS.includes(command.id));

  useEffect(() => {
    if (!open) return;
    items.current[0]?.focus();
    const onPointer = (event: MouseEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onPointer);
    return () => document.removeEventListener("mousedown", onPointer);
  }, [open]);

  function onMenuKey(event: KeyboardEvent<HTMLDivElement>) {
    const at = items.current.indexOf(document.activeElement as HTMLButtonElement);
    const last = entries.length - 1;
    let next: number | null = null;
    if (event.key === "ArrowDown") next = at >= last ? 0 : at + 1;
    else if (event.key === "ArrowUp") next = at <= 0 ? last : at - 1;
    else if (event.key === "Home") next = 0;
    else if (event.key === "End") next = last;
    else if (event.key === "Escape" || event.key === "Tab") {
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        trigger.current?.focus();
      }
      setOpen(false);
      return;
    }
    if (next === null) return;
    event.preventDefault();
    items.current[next]?.focus();
  }

  const initials = account ? nameInitials(account.displayName) : "";

  return (
    <div
      className="vx-account"
      ref={root}
      role="group"
      aria-label={t("desktop.topbar.account")}
      data-testid="account-menu"
    >
      <button
        ref={trigger}
        type="button"
        className="vx-account__trigger"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        title={compact && account ? account.displayName : undefined}
        onClick={() => setOpen((value) => !value)}
      >
        <span className="vx-account__avatar" aria-hidden="true">
          {initials !== "" ? initials : <Icon name="user" />}
        </span>
        <span className={compact ? "vx-visually-hidden" : "vx-account__who"}>
          {account ? (
            <>
              <span className="vx-account__name">{account.displayName}</span>{" "}
              <span className="vx-account__username vx-muted">{account.username}</span>
            </>
          ) : (
            <span className="vx-account__name">{roleLabel}</span>
          )}
        </span>
      </button>
      {open ? (
        <div className="vx-account__popup">
          <div className="vx-account__school">
            <span>{member.schoolName}</span>
            <span className="vx-chip">{roleLabel}</span>
          </div>
          <div
            id={menuId}
            role="menu"
            aria-label={t("desktop.topbar.account")}
            className="vx-account__menu"
            onKeyDown={onMenuKey}
          >
            {entries.map((command, index) => (
              <button
                key={command.id}
                ref={(element) => {
                  items.current[index] = element;
                }}
                type="button"
                role="menuitem"
                tabIndex={-1}
                className="vx-account__item"
                data-testid={`menu-${command.id}`}
                onClick={() => {
                  setOpen(false);
                  onRun(command.id);
                }}
              >
                <Icon name={command.id} />
                <span>{t(command.labelKey)}</span>
              </button>
            ))}
          </div>
        </div>
      ) : null}
    </div>
  );
}
