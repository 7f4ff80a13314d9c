import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useI18n } from "../i18n/I18nProvider";
import type { Locale } from "../i18n/locale";
import { commandsFor } from "./commands";
import type { FrameDeps } from "./deps";
import { DemoMark } from "../ui/DemoMark";
import { FrameContext } from "./frameContext";
import { useLeaveGuards } from "./leaveGuard";
import type { FrameControls } from "./frameContext";
import { MemberProvider } from "./member";
import type { Member } from "./member";
import { WithOfflineBanner } from "./OfflineBanner";
import { readSidebarForm, storeSidebarForm } from "./preferences";
import type { SidebarForm } from "./preferences";
import { isFullWindow, resolveRoute } from "./registry";
import type { RouteRegistry } from "./registry";
import { HOME, outsideRoute } from "./routes";
import type { Navigate, Route } from "./routes";
import { RouteScreen } from "./RouteScreen";
import { SchoolBrandProvider } from "./schoolBrand";
import { keyboardPlatform } from "./platform";
import { isTypingTarget, modKeyOf, shortcutFor } from "./shortcuts";
import { ShortcutsDialog } from "./ShortcutsDialog";
import { Sidebar } from "./Sidebar";
import { TopBar } from "./TopBar";
import { useAccount } from "./useAccount";
import { useUnreadCount } from "./useUnreadCount";
import { CommandPalette } from "./CommandPalette";
import { modalIsOpen } from "../ui/Dialog";
import { memberScopeOf } from "../ui/memberScope";
import { createReadMemory, ReadMemoryContext } from "../ui/readMemory";
import "./frame.css";

export interface AppFrameProps {
  /** The container of this start (the whole `AppDeps` fits). */
  deps: FrameDeps;
  /** The active membership. */
  member: Member;
  /** More than one usable membership: the frame offers "Switch school". */
  canSwitch: boolean;
  /** The first route when the frame keeps the route itself (home unless given). */
  initialRoute?: Route;
  /** With `onNavigate`, the caller keeps the route and the frame shows this one. */
  route?: Route;
  onNavigate?: Navigate;
  /** Switches the language for the user (the locale controller's choose); without it, for this page only. */
  onChooseLocale?: (locale: Locale) => unknown;
  /** Restarts the session checks with a forced membership choice. */
  onSwitchSchool(): void;
  /** Starts the sign-out procedure. */
  onSignOut(): void;
  /** Each role's destinations; a destination without a screen shows a placeholder. */
  routes: RouteRegistry;
}

type OpenDialog = "palette" | "shortcuts" | null;

function useRoute(props: AppFrameProps): [Route, Navigate] {
  const [own, setOwn] = useState<Route>(props.initialRoute ?? HOME);
  const controlled = props.route !== undefined && props.onNavigate !== undefined;
  return [
    controlled ? (props.route as Route) : own,
    controlled ? (props.onNavigate as Navigate) : setOwn,
  ];
}

/**
 * The application frame: sidebar, top bar, the route's screen, palette and shortcuts. Rendered
 * while the session is ready; give it a `key` of the member scope so that a new school or
 * membership starts it afresh.
 */
export function AppFrame(props: AppFrameProps) {
  const { deps, member } = props;
  return (
    <WithOfflineBanner connectivity={deps.connectivity}>
      <MemberProvider member={member}>
        <SchoolBrandProvider deps={deps} member={member}>
          <FrameBody key={memberScopeOf(member)} {...props} />
        </SchoolBrandProvider>
      </MemberProvider>
    </WithOfflineBanner>
  );
}

function FrameBody(props: AppFrameProps) {
  const { deps, member, canSwitch, onChooseLocale, onSwitchSchool, onSignOut } = props;
  const routes = props.routes[member.role];
  const { locale, setLocale, t } = useI18n();
  const [rawRoute, setRoute] = useRoute(props);
  const route = resolveRoute(routes, rawRoute);
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [form, setForm] = useState<SidebarForm>(() => readSidebarForm());
  // The body is keyed by the member scope, so the reads it remembers go with it.
  const [memory] = useState(createReadMemory);
  const content = useRef<HTMLElement>(null);
  const mod = modKeyOf(keyboardPlatform(deps.app.platform));
  const commands = useMemo(
    () => commandsFor(routes, member, canSwitch),
    [routes, member, canSwitch],
  );
  const hasBell = commands.some((command) => command.id === "notifications");
  const account = useAccount(deps);
  const unread = useUnreadCount(deps, member.schoolId, route.name, hasBell);
  // A test in exam mode has the window to itself.
  const examMode = isFullWindow(routes, route);

  // A screen holding something that leaving would lose (printed passwords, a running commit)
  // asks first.
  const leave = useLeaveGuards();
  const { guard } = leave;
  const navigate = useCallback<Navigate>((next) => guard(() => setRoute(next)), [guard, setRoute]);

  useEffect(() => {
    if (content.current) content.current.scrollTop = 0;
  }, [route]);

  const run = useCallback(
    (id: string) => {
      const command = commands.find((entry) => entry.id === id);
      if (!command) return;
      switch (command.id) {
        case "language": {
          const other: Locale = locale === "en" ? "mr" : "en";
          if (onChooseLocale) onChooseLocale(other);
          else setLocale(other);
          return;
        }
        case "shortcuts":
          setDialog("shortcuts");
          return;
        case "switchSchool":
          guard(onSwitchSchool);
          return;
        case "signOut":
          guard(onSignOut);
          return;
      }
      if (command.nav) navigate(outsideRoute({ name: command.nav }));
    },
    [
      commands,
      locale,
      onChooseLocale,
      setLocale,
      onSwitchSchool,
      onSignOut,
      navigate,
      guard,
      setDialog,
    ],
  );

  useEffect(() => {
    if (dialog !== null || examMode) return;
    const onKey = (event: KeyboardEvent) => {
      // Keys typed into an input method belong to the word being composed.
      if (event.defaultPrevented || event.isComposing) return;
      // Dialogs of the screens own the keyboard too while they are open.
      if (modalIsOpen()) return;
      const outcome = shortcutFor(event, commands, mod, isTypingTarget(event.target));
      if (outcome.kind === "none") return;
      event.preventDefault();
      if (outcome.kind === "palette") setDialog("palette");
      else run(outcome.command.id);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [dialog, examMode, commands, mod, run]);

  const controls = useMemo<FrameControls>(
    () => ({ routes, commands, route, navigate, run, mod }),
    [routes, commands, route, navigate, run, mod],
  );

  const toggleForm = () => {
    const next: SidebarForm = form === "rail" ? "full" : "rail";
    setForm(next);
    storeSidebarForm(next);
  };

  const screen = leave.wrap(
    <ReadMemoryContext.Provider value={memory}>
      <RouteScreen member={member} route={route} navigate={navigate} routes={routes} />
    </ReadMemoryContext.Provider>,
  );

  if (examMode) {
    return (
      <FrameContext.Provider value={controls}>
        <div className="vx-frame vx-frame--exam">
          {deps.demo ? (
            <div className="vx-frame__demo-corner">
              <DemoMark />
            </div>
          ) : null}
          <main className="vx-frame__content" ref={content}>
            {screen}
          </main>
        </div>
      </FrameContext.Provider>
    );
  }

  return (
    <FrameContext.Provider value={controls}>
      <div className="vx-frame" data-sidebar={form} data-testid="app-frame" data-role={member.role}>
        <a className="vx-skip-link" href="#vx-frame-content">
          {t("desktop.frame.skipToContent")}
        </a>
        <Sidebar
          member={member}
          routes={routes}
          account={account}
          commands={commands}
          route={route}
          form={form}
          canSwitch={canSwitch}
          onToggleForm={toggleForm}
          onRun={run}
        />
        <div className="vx-frame__main">
          <TopBar
            mod={mod}
            demo={deps.demo}
            unread={hasBell ? unread : null}
            onOpenPalette={() => setDialog("palette")}
            onOpenNotifications={() => navigate({ name: "notifications" })}
            onChooseLocale={onChooseLocale}
          />
          <main className="vx-frame__content" id="vx-frame-content" tabIndex={-1} ref={content}>
            {screen}
          </main>
        </div>
        {dialog === "palette" ? (
          <CommandPalette
            commands={commands}
            mod={mod}
            onRun={run}
            onClose={() => setDialog((open) => (open === "palette" ? null : open))}
          />
        ) : null}
        {dialog === "shortcuts" ? (
          <ShortcutsDialog commands={commands} mod={mod} onClose={() => setDialog(null)} />
        ) : null}
      </div>
    </FrameContext.Provider>
  );
}
