import { useState } from "react";
import { useI18n } from "../i18n/I18nProvider";
import type { Account } from "../service";
import { AccountMenu } from "./AccountMenu";
import { isDestination, NAV_GROUPS } from "./commands";
import type { Command, NavGroup } from "./commands";
import { Icon } from "./Icon";
import type { Member } from "./member";
import type { SidebarForm } from "./preferences";
import { entryRouteOf } from "./registry";
import type { RouteDescriptor } from "./registry";
import type { Route } from "./routes";
import { ProductMark } from "../ui/ProductMark";
import { SchoolBrand } from "./schoolBrand";

export interface SidebarProps {
  member: Member;
  routes: readonly RouteDescriptor[];
  account: Account | null;
  commands: readonly Command[];
  route: Route;
  form: SidebarForm;
  canSwitch: boolean;
  onToggleForm(): void;
  onRun(commandId: string): void;
}

function NavEntry({
  command,
  current,
  rail,
  onRun,
}: {
  command: Command;
  current: boolean;
  rail: boolean;
  onRun(commandId: string): void;
}) {
  const { t } = useI18n();
  const label = t(command.labelKey);
  return (
    <li>
      <button
        type="button"
        className="vx-nav__entry"
        data-testid={`nav-${command.id}`}
        aria-current={current ? "page" : undefined}
        title={rail ? label : undefined}
        onClick={() => onRun(command.id)}
      >
        <Icon name={command.id} />
        <span className={rail ? "vx-visually-hidden" : "vx-nav__label"}>{label}</span>
      </button>
    </li>
  );
}

export function Sidebar({
  member,
  routes,
  account,
  commands,
  route,
  form,
  canSwitch,
  onToggleForm,
  onRun,
}: SidebarProps) {
  const { t } = useI18n();
  const rail = form === "rail";
  const currentEntry = entryRouteOf(routes, route.name);
  const destinations = commands.filter(isDestination);
  const isCurrent = (command: Command) => command.nav === currentEntry;
  const ungrouped = destinations.filter((command) => command.group === undefined);
  const groups = NAV_GROUPS.map((group) => ({
    ...group,
    entries: destinations.filter((command) => command.group === group.id),
  })).filter((group) => group.entries.length > 0);
  const currentGroup = groups.find((group) => group.entries.some(isCurrent))?.id;

  // A section the user opened or closed keeps that state until the current entry moves into it.
  const [toggled, setToggled] = useState<Partial<Record<NavGroup, boolean>>>({});
  const [seenGroup, setSeenGroup] = useState(currentGroup);
  if (seenGroup !== currentGroup) {
    setSeenGroup(currentGroup);
    if (currentGroup !== undefined && currentGroup in toggled) {
      const next = { ...toggled };
      delete next[currentGroup];
      setToggled(next);
    }
  }

  const roleLabel = t(`desktop.nav.role.${member.role}`);
  const workspace = (
    <>
      <SchoolBrand form="compact" />
      <span className="vx-sidebar__role" data-testid="workspace-role">
        {roleLabel}
      </span>
    </>
  );
  const help = commands.find((command) => command.id === "help");
  const shortcuts = commands.find((command) => command.id === "shortcuts");

  return (
    <nav
      className="vx-sidebar"
      data-testid="sidebar"
      data-form={form}
      aria-label={t("desktop.nav.label")}
    >
      <div className="vx-sidebar__brand" data-drag-region="">
        <ProductMark />
        {rail ? null : <span className="vx-sidebar__product">{t("app.name")}</span>}
        <button
          type="button"
          className="vx-sidebar__toggle"
          data-testid="sidebar-toggle"
          aria-label={rail ? t("desktop.nav.expand") : t("desktop.nav.collapse")}
          aria-expanded={!rail}
          title={rail ? t("desktop.nav.expand") : undefined}
          onClick={onToggleForm}
        >
          <Icon name="rail" />
        </button>
      </div>

      {canSwitch ? (
        <button
          type="button"
          className="vx-sidebar__workspace"
          data-testid="workspace-context"
          aria-label={`${t("desktop.nav.switchSchool")}: ${member.schoolName} · ${roleLabel}`}
          title={rail ? `${member.schoolName} · ${roleLabel}` : undefined}
          onClick={() => onRun("switchSchool")}
        >
          {workspace}
        </button>
      ) : (
        <div
          className="vx-sidebar__workspace"
          data-testid="workspace-context"
          title={rail ? `${member.schoolName} · ${roleLabel}` : undefined}
        >
          {workspace}
        </div>
      )}

      <div className="vx-sidebar__scroll">
        {ungrouped.length > 0 ? (
          <ul className="vx-nav" aria-label={t("desktop.nav.group.workspace")}>
            {ungrouped.map((command) => (
              <NavEntry
                key={command.id}
                command={command}
                current={isCurrent(command)}
                rail={rail}
                onRun={onRun}
              />
            ))}
          </ul>
        ) : null}

        {groups.map((group) => {
          const label = t(group.labelKey);
          const list = (
            <ul className="vx-nav" aria-label={label}>
              {group.entries.map((command) => (
                <NavEntry
                  key={command.id}
                  command={command}
                  current={isCurrent(command)}
                  rail={rail}
                  onRun={onRun}
                />
              ))}
            </ul>
          );
          if (group.id === "more" || rail) {
            return (
              <section key={group.id} className="vx-nav-section" data-group={group.id}>
                <h2 className={rail ? "vx-visually-hidden" : "vx-nav-section__heading"}>{label}</h2>
                {list}
              </section>
            );
          }
          const open = toggled[group.id] ?? group.id === currentGroup;
          const panelId = `vx-nav-group-${group.id}`;
          return (
            <section
              key={group.id}
              className="vx-nav-section vx-nav-section--collapsible"
              data-testid={`nav-group-${group.id}`}
              data-open={open}
            >
              <h2 className="vx-nav-section__heading">
                <button
                  type="button"
                  className="vx-nav-section__toggle"
                  aria-expanded={open}
                  aria-controls={panelId}
                  onClick={() => setToggled((state) => ({ ...state, [group.id]: !open }))}
                >
                  <Icon name={group.entries[0]?.id ?? "chevron"} />
                  <span>{label}</span>
                  <span className="vx-nav-section__chevron">
                    <Icon name="chevron" size={14} />
                  </span>
                </button>
              </h2>
              <div id={panelId} hidden={!open}>
                {list}
              </div>
            </section>
          );
        })}
      </div>

      <div className="vx-sidebar__foot">
        <ul className="vx-nav" aria-label={t("desktop.nav.group.help")}>
          {help ? (
            <NavEntry command={help} current={route.name === "help"} rail={rail} onRun={onRun} />
          ) : null}
          {shortcuts ? (
            <NavEntry command={shortcuts} current={false} rail={rail} onRun={onRun} />
          ) : null}
        </ul>
        <AccountMenu
          member={member}
          account={account}
          commands={commands}
          onRun={onRun}
          compact={rail}
        />
      </div>
    </nav>
  );
}
